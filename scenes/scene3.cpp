// Scene 3: the camera circles inside a large textured sphere that fills the
// background; in the middle a spiky blob pulses, carrying the same texture,
// ringed by 65 glow sprites that the meshes hide. From position 12 a picture
// strip scrolls up near the left edge and fades in. The frame is never
// cleared; the scene ends at position 14.

#include <cassert>
#include <cmath>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "scenes/mesh_buffers.h"
#include "image/image.h"
#include "scenes/scene3_internal.h"
#include "scenes/sprites.h"
#include "scenes/animation.h"
#include "shell/shell.h"

Scene3State g_scene3;

// Per-tick steps of the animation variables, radians a tick.
constexpr double kOrbitAStep = 0.002;  // one circle in about 42 s
constexpr double kOrbitBStep = 0.004;
constexpr double kTurnX = 0.001;
constexpr double kTurnY = 0.002;
constexpr double kTurnZ = 0.001;
constexpr double kPulseStep = 0.02;

constexpr float kViewDist = 80.0f;
// The float one step below the float nearest pi/4 (0.785398185...).
constexpr float kFov = 0.78539812564849853515625f;

constexpr float kSphereScale = 5.0f;  // radius about 923: the eye (within 424) stays inside
constexpr float kSpriteScale = 1.0f;  // radius 184.56
constexpr float kBlobScale = 0.001f;  // radius 0.18456, pulsed 170..850 times
constexpr float kTexelScale = 120.0f;  // normal x, y in -1..1 to texels 0..240

constexpr double kEyeRadius = 300.0;
constexpr double kTargetRadius = 100.0;

// The blob's factor 510 + 170 sin a + 170 sin b lies in 170..850.
constexpr double kPulseMean = 510.0;
constexpr double kPulseSwing = 170.0;
// Close to, but not exactly, 2 pi / 256: the wave's step from one vertex to the next.
constexpr double kPulseVertexStep = 0.0245436921875;
constexpr double kPulseOffsetStep = 2.0;

// The strip: 160x400 pixels in g_picture_a; rows 379..399 are never shown.
constexpr int kStripWidth = 160;
constexpr int kStripHeight = 400;
constexpr int kStripLastRow = 378;
constexpr int kStripLeft = 10;  // screen column of its first pixel
constexpr std::uint32_t kStripFirstPosition = 12;

// The sprite's top-left corner from the projected vertex: half of 64 up and left.
constexpr double kSpriteLeft = 160.0 - kSpriteSide / 2;
constexpr double kSpriteTop = 100.0 - kSpriteSide / 2;

// ---- set-up -------------------------------------------------------------------

void scene3_setup() {
    load_bmp24(g_asset_sprite_glow_bmp, g_sprite, kSpriteSide, kSpriteSide, sizeof g_asset_sprite_glow_bmp);
    decode_pcx(kTextureSide, kTextureSide, g_asset_env_texture_pcx, g_pcx_pixels, sizeof g_asset_env_texture_pcx);
    expand_palette(g_pcx_pixels, g_texture, kTextureSide * kTextureSide);
    decode_pcx(kStripWidth, kStripHeight, g_asset_scene3_strip_pcx, g_pcx_pixels, sizeof g_asset_scene3_strip_pcx);
    expand_palette(g_pcx_pixels, g_picture_a.pixels, kStripWidth * kStripHeight);

    // The sprite sphere and the large sphere share g_faces_a; the large one's
    // counts are kept, since the blob's load overwrites the globals.
    load_mesh(g_asset_mesh_sphere_3ds, g_verts_a, g_faces_a, kSpriteScale);
    const MeshCounts sphere =
        load_mesh_with_normals(g_asset_mesh_sphere_3ds, g_verts_b, g_faces_a, kSphereScale, g_normal_xy_b);
    g_saved_vertex_count = sphere.vertex_count;
    g_saved_face_count = sphere.face_count;
    load_mesh_with_normals(g_asset_mesh_sphere_3ds, g_verts_c, g_faces_b, kBlobScale, g_normal_xy_a);

    g_view_dist = kViewDist;
    g_fov = kFov;
    // Unturned meshes and the wave's phase 0 at vertex 0: any start values give
    // the same motion, shifted in phase. The strip starts dark at row 0.
    g_scene3 = Scene3State{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, kCounterTop};
    restart_tick_clock();
}

// ---- drawing --------------------------------------------------------------------

// The sines of the wave's second phase at vertices 0..count-1. That phase
// starts at 0 in every call of pulse_blob, so its sines are the same in
// every frame and are worked out once.
static const double* offset_sines(int count) {
    static struct {
        int count = 0;
        float next = 0.0f;  // the phase at vertex `count`
        double of_vertex[kMeshCapacity];
    } sines;
    assert(count <= kMeshCapacity);
    for (; sines.count < count; ++sines.count) {
        sines.of_vertex[sines.count] = std::sin(double{sines.next});
        advance(sines.next, kPulseOffsetStep);
    }
    return sines.of_vertex;
}

void pulse_blob(float phase) {
    const double* sine_of_b = offset_sines(g_mesh_vertex_count);
    float a = phase;
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        const auto k = static_cast<float>(
            trunc_to_int(std::sin(double{a}) * kPulseSwing + kPulseMean + sine_of_b[i] * kPulseSwing));
        const Vec3& v = g_verts_c[i];
        g_verts_world[i] = {v.x * k, v.y * k, v.z * k};
        advance(a, kPulseVertexStep);
    }
}

// The sphere's faces are wound so that their inside faces a camera within it.
void draw_sphere_mesh() { draw_mesh_textured(g_faces_a, g_saved_face_count, g_normal_xy_b, kTexelScale, false); }

void draw_blob_mesh() { draw_mesh_textured(g_faces_b, g_mesh_face_count, g_normal_xy_a, kTexelScale, true); }

void draw_sphere_sprites() {
    static MappedSprite sprite;
    map_sprite_bgr(&sprite);
    const float d = g_view_dist;
    for (int i = 0; i < g_mesh_vertex_count; i += 2) {
        const Vec3& v = g_verts_out[i];
        // Behind the eye or closer than one unit to it.
        if (!(v.z > 1.0f - d)) continue;
        const float depth = 1.0f / (v.z + d);
        const auto sx = static_cast<float>(v.x * d / (d + v.z) + kSpriteLeft);
        const auto sy = static_cast<float>(v.y * d / (d + v.z) + kSpriteTop);
        add_mapped_sprite(sprite, trunc_to_int(sx), trunc_to_int(sy), depth);
    }
}

void copy_strip(int start_row) {
    const std::uint32_t* strip = g_picture_a.pixels;
    int s = start_row;
    for (int k = 0; k < kFrameHeight; ++k) {
        ++s;
        if (s > kStripLastRow) s = 0;
        std::memcpy(g_scratch.pixels + k * kFrameWidth + kStripLeft, strip + s * kStripWidth,
                    sizeof(std::uint32_t) * kStripWidth);
    }
}

static void place_camera() {
    const Scene3State& s = g_scene3;
    g_cam_eye = {static_cast<float>(kEyeRadius * std::sin(double{s.orbit_a})),
                 static_cast<float>(kEyeRadius * std::cos(double{s.orbit_a})),
                 static_cast<float>(kEyeRadius * std::sin(double{s.orbit_b}))};
    // The target leads the eye by one radian on both angles (a float sum).
    const float lead_a = s.orbit_a + 1.0f;
    const float lead_b = s.orbit_b + 1.0f;
    g_cam_target = {static_cast<float>(kTargetRadius * std::sin(double{lead_a})),
                    static_cast<float>(kTargetRadius * std::cos(double{lead_a})),
                    static_cast<float>(kTargetRadius * std::sin(double{lead_b}))};
    g_roll = 0.0f;
    build_view_matrix();
}

// vertices turned with the object rotation and carried into camera space.
static void to_camera_space(const Vec3* vertices, int count) {
    transform_object(vertices, g_verts_tmp, count, 0, 0, 0);
    transform_to_view(g_verts_tmp, g_verts_out, count);
}

// The blue, green and red bytes of column 319; its fourth byte stays.
static void blacken_last_column() {
    std::uint8_t* frame = frame_bytes(g_frame);
    for (int row = 0; row < kFrameHeight; ++row) {
        std::uint8_t* pixel = frame + 4 * (row * kFrameWidth + kFrameWidth - 1);
        pixel[0] = 0;
        pixel[1] = 0;
        pixel[2] = 0;
    }
}

void scene3_draw() {
    const Scene3State& s = g_scene3;
    place_camera();
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    pulse_blob(s.pulse_phase);
    set_object_rotation(s.angle_x, s.angle_y, s.angle_z);

    // The large sphere covers the screen, so g_frame is not cleared; the blob
    // and the sprites come after it and are depth-tested against it.
    to_camera_space(g_verts_b, g_saved_vertex_count);
    draw_sphere_mesh();
    to_camera_space(g_verts_world, g_mesh_vertex_count);
    draw_blob_mesh();
    to_camera_space(g_verts_a, g_mesh_vertex_count);
    draw_sphere_sprites();

    if (g_music_pos >= kStripFirstPosition) {
        // The first frame darkens with 255: it clears the g_scratch an earlier
        // scene left, and copy_strip never writes outside the strip after that.
        copy_strip(s.strip_row);
        add_faded_to_frame(g_scratch.pixels, s.strip_level, g_scratch.pixels);
    }
    blacken_last_column();
}

// ---- per-tick update ------------------------------------------------------------

void scene3_per_tick() {
    Scene3State& s = g_scene3;
    ++s.strip_row;
    if (s.strip_row > kStripLastRow) s.strip_row = 0;
    if (g_music_pos >= kStripFirstPosition && s.strip_level > 0) --s.strip_level;
    advance(s.orbit_a, kOrbitAStep);
    advance(s.orbit_b, kOrbitBStep);
    advance(s.angle_x, kTurnX);
    advance(s.angle_y, kTurnY);
    advance(s.angle_z, kTurnZ);
    advance(s.pulse_phase, kPulseStep);
}
