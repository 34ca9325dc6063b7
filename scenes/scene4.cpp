// Scene 4: a large ring and eight small spheres on a circle inside it,
// environment-mapped in sixteen grey levels into the cell grid and shown as a
// black-and-white dither, with a picture laid over it. The camera circles the
// ring on a wobbling path with a slow roll. A white flash fades in the first
// 64 ticks, the ring rises out of black over 800 ticks, and from row 21 of
// position 19 the whole picture fades to black; the scene ends at position 20.

#include <cmath>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "scenes/mesh_buffers.h"
#include "image/image.h"
#include "scenes/scene4_internal.h"
#include "scenes/dither_grid.h"
#include "scenes/animation.h"
#include "shell/shell.h"

Scene4State g_scene4;

// Per-tick steps of the animation variables, radians a tick.
constexpr double kOrbitStep = 0.003;
constexpr double kWobbleXStep = 0.006;
constexpr double kWobbleYStep = 0.003;
constexpr double kSpinStep = 0.003;
constexpr double kTurnX = 0.005;
constexpr double kTurnY = 0.006;
constexpr double kTurnZ = 0.005;
constexpr double kRingDimStep = -0.02;  // 16 levels in 800 ticks
constexpr int kFlashStep = 4;           // 255 to 0 in 64 ticks

// wobble_y and the orbit advance at the same rate, so this start fixes the
// eye's path for the whole scene: 327 to 783 from the ring's axis, outside the
// ring's tube (at most 375 from the axis) for nine tenths of each orbit and
// far enough from the spheres inside it to see them whole for much of that.
constexpr float kWobbleYStart = 5.5f;

// The ring starts a whole level range below black, the frame saturated white.
constexpr float kRingDimStart = 16.0f;
constexpr int kFlashStart = 255;

// The fade-out starts after this row of position 19.
constexpr std::uint32_t kFadePosition = 19;
constexpr std::uint32_t kFadeAfterRow = 20;

constexpr float kViewDist = 80.0f;
constexpr float kFov = 0.7853981f;

constexpr float kSphereScale = 0.3f;  // radius 184.56 down to about 55
constexpr float kRingScale = 1.0f;
constexpr int kSphereCount = 8;
constexpr double kSphereStep = 0.78539815;  // an eighth of a turn between spheres
constexpr double kSphereCircle = 300.0;     // their circle about the ring's axis, in the plane z = 0

// ---- set-up -------------------------------------------------------------------

void scene4_setup() {
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene4_overlay_pcx, g_pcx_pixels,
               sizeof g_asset_scene4_overlay_pcx);
    expand_palette(g_pcx_pixels, g_texture, kFramePixels);

    const MeshCounts sphere =
        load_mesh_with_normals(g_asset_mesh_sphere_3ds, g_verts_b, g_faces_a, kSphereScale, g_normal_xy_a);
    g_saved_vertex_count = sphere.vertex_count;
    g_saved_face_count = sphere.face_count;

    load_mesh(g_asset_mesh_torus_3ds, g_verts_c, g_faces_b, kRingScale);
    g_view_dist = kViewDist;
    g_fov = kFov;
    // wobble_y starts kWobbleYStart ahead of the orbit; the spheres' angles
    // start at 0 (any start gives the same turning, shifted in phase).
    g_scene4 = Scene4State{0.0f, 0.0f, kWobbleYStart, 0.0f, 0.0f, 0.0f, 0.0f, kRingDimStart, kFlashStart, 0};
    // The ring keeps the sphere's normals apart: those are in g_normal_xy_a.
    compute_normal_xy(g_verts_c, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
}

// ---- drawing --------------------------------------------------------------------

static void set_camera() {
    const Scene4State& s = g_scene4;
    const double orbit = s.orbit;
    g_cam_eye = {static_cast<float>(std::sin(orbit) * 500.0 + std::sin(double{s.wobble_x}) * 200.0),
                 static_cast<float>(std::cos(orbit) * 500.0 + std::cos(double{s.wobble_y}) * 200.0), -30.0f};
    // The target runs 2.1 radians ahead on a slightly smaller circle.
    const double ahead = orbit + 2.1;
    g_cam_target = {static_cast<float>(std::sin(ahead) * 450.0 + 40.0), static_cast<float>(std::cos(ahead) * 450.0),
                    30.0f};
    g_roll = s.spin;
    build_view_matrix();
}

static void draw_spheres() {
    float a = 0.0f;
    for (int k = 0; k < kSphereCount; ++k) {
        const double at = a;
        const auto x = static_cast<float>(std::sin(at) * kSphereCircle);
        const auto y = static_cast<float>(std::cos(at) * kSphereCircle);
        transform_object(g_verts_b, g_verts_world, g_saved_vertex_count, x, y, 0.0f);
        transform_to_view(g_verts_world, g_verts_out, g_saved_vertex_count);
        draw_mesh_cells(g_faces_a, g_saved_face_count, g_normal_xy_a, true);
        advance(a, kSphereStep);
    }
}

void scene4_draw() {
    const Scene4State& s = g_scene4;
    clear_cell_grid();
    set_camera();
    set_object_rotation(s.angle_x, s.angle_y, s.angle_z);

    transform_to_view(g_verts_c, g_verts_out, g_mesh_vertex_count);
    draw_mesh_cells(g_faces_b, g_mesh_face_count, g_normal_xy, false);
    // Only the ring's cells hold levels yet. Their depth stays, so the ring
    // hides what lies behind it even while it is black.
    darken_cells(trunc_to_int(s.ring_dim));
    draw_spheres();

    clear_top_cell_row();
    expand_cells_under_picture();
    if (s.flash != 0) brighten_frame(s.flash);
    if (s.fade_out != 0) fade_buffer(s.fade_out, g_frame.pixels);
}

// ---- per-tick update ------------------------------------------------------------

void scene4_per_tick() {
    Scene4State& s = g_scene4;
    advance(s.orbit, kOrbitStep);
    advance(s.spin, kSpinStep);
    advance(s.wobble_x, kWobbleXStep);
    advance(s.angle_x, kTurnX);
    advance(s.angle_y, kTurnY);
    advance(s.angle_z, kTurnZ);
    advance(s.wobble_y, kWobbleYStep);
    if (g_music_pos == kFadePosition && g_music_row > kFadeAfterRow) step_counter(s.fade_out);
    advance(s.ring_dim, kRingDimStep);
    if (s.ring_dim < 0.0f) s.ring_dim = 0.0f;
    s.flash -= kFlashStep;
    if (s.flash < 0) s.flash = 0;
}
