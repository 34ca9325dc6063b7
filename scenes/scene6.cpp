// Scene 6: a flight around the inside of the ring of rectangular cross-section,
// a green tunnel curving away in flat, view-dependent shades. Every fourth
// row of the song (rows 4n + 2) darkens the picture, and ten bars at the left
// edge pulse in brightness. The frame is never cleared; the scene ends at
// position 24.

#include <cmath>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "scenes/mesh_buffers.h"
#include "image/image.h"
#include "scenes/scene6_internal.h"
#include "scenes/animation.h"
#include "shell/shell.h"

Scene6State g_scene6;

// Per-tick steps of the animation variables, radians a tick.
constexpr double kOrbitStep = 0.002;  // once round the ring in about 42 s
constexpr double kSwingStep = 0.007;
constexpr double kBandStep = 0.03;

constexpr float kViewDist = 280.0f;
constexpr float kFov = 1.0471976f;  // pi / 3

// The wall colour.
constexpr int kWallBlue = 58;
constexpr int kWallGreen = 128;
constexpr int kWallRed = 54;

// The eye and the target on one circle about the z axis, between the ring's
// inner radius 106.1 and outer radius 152.2; the eye at height 40 of 0..48.4.
constexpr double kCircleRadius = 140.0;
constexpr float kEyeHeight = 40.0f;
constexpr double kTargetSwing = 100.0;

constexpr int kDarkRowPhase = 2;  // song rows 4n + 2 darken the picture
constexpr int kDarkening = 32;

constexpr int kBarCount = 10;
constexpr int kBarTop = 6;      // screen row of bar 0's first row
constexpr int kBarPitch = 20;   // 10 rows of bar, 10 of gap
constexpr int kBarRows = 10;
constexpr int kBarFirstByte = 40;   // column 10
constexpr int kBarBytes = 320;      // columns 10..89, four bytes each
constexpr double kBarMean = 20.0;   // the level swings 0..40 about it
constexpr double kBarSwing = 20.0;

// ---- set-up -------------------------------------------------------------------

void scene6_setup() {
    load_mesh(g_asset_mesh_ring_3ds, g_verts_c, g_faces_b, 1.0f);
    g_view_dist = kViewDist;
    g_fov = kFov;
    // The target starts level with the ring's base and bar 0 half lit; any
    // start values give the same motion, shifted in phase.
    g_scene6 = Scene6State{0.0f, 0.0f, 0.0f};
}

// ---- drawing --------------------------------------------------------------------

void draw_tunnel() { draw_mesh_flat(g_faces_b, g_mesh_face_count, kWallBlue, kWallGreen, kWallRed); }

// Every byte of a bar, the fourth one of each pixel included, gets
// add_saturated(byte, level).
void draw_bands(float phase) {
    std::uint8_t* frame = frame_bytes(g_frame);
    float p = phase;
    for (int i = 0; i < kBarCount; ++i) {
        const int level = trunc_to_int(kBarSwing * std::sin(double{p}) + kBarMean);
        for (int r = 0; r < kBarRows; ++r)
            brighten_bytes(frame + 4 * kFrameWidth * (kBarTop + kBarPitch * i + r) + kBarFirstByte, kBarBytes, level);
        p += 1.0f;
    }
}

static void place_camera() {
    const Scene6State& s = g_scene6;
    const float a = s.orbit_angle;
    // The target one radian ahead on the circle (a float sum).
    const float ahead = 1.0f + a;
    g_cam_eye = {static_cast<float>(kCircleRadius * std::sin(double{a})),
                 static_cast<float>(kCircleRadius * std::cos(double{a})), kEyeHeight};
    g_cam_target = {static_cast<float>(kCircleRadius * std::sin(double{ahead})),
                    static_cast<float>(kCircleRadius * std::cos(double{ahead})),
                    static_cast<float>(kTargetSwing * std::sin(double{s.swing_angle}))};
    g_roll = 0.0f;
    build_view_matrix();
}

void scene6_draw() {
    // The tunnel covers the screen but row 0 and column 319, which keep what
    // earlier frames left there: g_frame is not cleared.
    place_camera();
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    transform_to_view(g_verts_c, g_verts_out, g_mesh_vertex_count);
    draw_tunnel();
    if (g_music_row % 4 == kDarkRowPhase) fade_buffer(kDarkening, g_frame.pixels);
    draw_bands(g_scene6.band_phase);
}

// ---- per-tick update ------------------------------------------------------------

void scene6_per_tick() {
    Scene6State& s = g_scene6;
    advance(s.orbit_angle, kOrbitStep);
    advance(s.swing_angle, kSwingStep);
    advance(s.band_phase, kBandStep);
}
