// Scene 8, the last: the camera circles a tower of 90 flat-shaded cubes, ten
// layers of a 3x3 grid whose gaps widen and narrow, under a full-screen
// picture crossed by slow bands of light and shade; everything leaves a trail
// that starts from scene 7's last frame. From position 29 the screen darkens,
// and the scene, and with it the demo, ends at row 50 of that position.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "simd/lanes.h"
#include "image/image.h"
#include "simd/cpu_clones.h"
#include "scenes/scene8_internal.h"
#include "scenes/animation.h"
#include "shell/shell.h"

const Vec3 g_cube_corners[kCubeCorners] = {
    {-20.0f, -20.0f, -20.0f}, {-20.0f, 20.0f, -20.0f}, {20.0f, 20.0f, -20.0f}, {20.0f, -20.0f, -20.0f},
    {-20.0f, -20.0f, 20.0f},  {-20.0f, 20.0f, 20.0f},  {20.0f, 20.0f, 20.0f},  {20.0f, -20.0f, 20.0f},
};
const FlatQuad g_cube_faces[kCubeFaces] = {
    {0, 1, 2, 3}, {1, 5, 6, 2}, {2, 6, 7, 3}, {5, 1, 0, 4}, {6, 5, 4, 7}, {7, 4, 0, 3},
};
Vec3 g_cube_moved[kCubeCorners];
Vec3 g_cube_view[kCubeCorners];
Scene8State g_scene8;

// Per-tick steps of the animation variables, radians a tick.
constexpr double kOrbitStep = 0.002;
constexpr double kWobbleStep = 0.004;
constexpr double kSpreadStep = 0.007;
constexpr double kWaveStep = 0.007;

// The eye's circle around the tower's axis and how far it rises and sinks.
constexpr double kOrbitRadius = 240.0;
constexpr double kWobbleHeight = 50.0;

constexpr float kViewDist = 280.0f;
constexpr float kFov = 1.0471975803375244f;  // pi/3

// The tower starts closed, its cubes 10 units apart, and first opens up; the
// eye starts level with the tower's middle and the bands at their phase 0.
constexpr float kSpreadStart = -1.5707963705062866f;  // -pi/2: sin = -1, spacing 50
constexpr float kWobbleStart = 0.0f;
constexpr float kWaveStart = 0.0f;

// Ten layers from y = 300 down in steps of 70: 30 units between the cubes of
// neighbouring layers.
constexpr int kLayers = 10;
constexpr int kTopLayerY = 300;
constexpr int kLayerStep = 70;

// The cube's colour, blue, green and red, before its shade.
constexpr int kCubeBlue = 80;
constexpr int kCubeGreen = 113;
constexpr int kCubeRed = 89;

// ---- set-up -------------------------------------------------------------------

void scene8_setup() {
    decode_pcx(kFrameWidth, kFrameHeight, g_asset_scene8_credits_pcx, g_pcx_pixels,
               sizeof g_asset_scene8_credits_pcx);
    expand_palette(g_pcx_pixels, g_texture, kFramePixels);
    g_view_dist = kViewDist;
    g_fov = kFov;
    g_scene8 = Scene8State{0.0f, kWobbleStart, kSpreadStart, kWaveStart, 0};
    // The frame on the screen is scene 7's last: the trail fades out of it.
    save_prev_frame();
}

// ---- end test -------------------------------------------------------------------

bool scene8_ended() { return g_music_pos == kScene8FadePosition && g_music_row >= kScene8EndRow; }

// ---- drawing --------------------------------------------------------------------

float tower_spacing(float spread_angle) {
    return static_cast<float>(std::sin(double{spread_angle}) * 80.0 + 130.0);
}

void place_cube(float dx, float dy, float dz) {
    for (int i = 0; i < kCubeCorners; ++i) {
        const Vec3& c = g_cube_corners[i];
        g_cube_moved[i] = {c.x + dx, c.y + dy, c.z + dz};
    }
}

void draw_cube() {
    draw_flat_quads(g_cube_view, kCubeCorners, g_cube_faces, kCubeFaces, kCubeBlue, kCubeGreen, kCubeRed);
}

void draw_tower(float spacing) {
    const float s = spacing;
    // The order in which a layer's cubes are drawn, as (dx, dz).
    const float grid[9][2] = {{-s, -s}, {-s, 0.0f}, {s, 0.0f}, {0.0f, s},  {0.0f, -s},
                              {0.0f, 0.0f}, {-s, s}, {s, -s}, {s, s}};
    int layer_y = kTopLayerY;
    for (int layer = 0; layer < kLayers; ++layer) {
        const auto y = static_cast<float>(layer_y);
        for (const auto& cell : grid) {
            place_cube(cell[0], y, cell[1]);
            transform_to_view(g_cube_moved, g_cube_view, kCubeCorners);
            draw_cube();
        }
        layer_y -= kLayerStep;
    }
}

constexpr int kRowBytes = kFrameWidth * 4;
static_assert(kRowBytes % sizeof(Bytes32) == 0);

// -200 where sin p = -1 (the picture darkened by 200), 0 where it is 1. A p
// that is not finite gives INT_MIN, which takes every byte to 0 as any offset
// of -255 or less does.
static int wave_offset(float p) { return trunc_to_int(std::sin(double{p}) * 100.0 - 100.0); }

void add_wave_picture(const std::uint32_t* picture, float phase) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(picture);
    std::uint8_t* frame = frame_bytes(g_frame);
    float p = phase;
    for (int r = 0; r < kFrameHeight; ++r) {
        const std::int64_t offset = wave_offset(p);
        for (int i = r * kRowBytes; i < (r + 1) * kRowBytes; ++i) {
            const int v = static_cast<int>(std::max<std::int64_t>(0, in[i] + offset));
            frame[i] = static_cast<std::uint8_t>(std::min(255, v + frame[i]));
        }
        advance(p, 0.2);
    }
}

// Fast twin of add_wave_picture, then blend_with_prev, save_prev_frame and
// fade_buffer(darkening, g_frame), in one pass of 32 bytes a step: each
// finished block is averaged with g_prev_frame's, kept there as the trail's
// next frame, and shown in g_frame darkened, max(0, byte - darkening).
RETRACE_CPU_CLONES static void add_wave_picture_to_trail_fast(const std::uint32_t* picture, float phase,
                                                     std::uint8_t darkening) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(picture);
    std::uint8_t* out = frame_bytes(g_frame);
    std::uint8_t* kept = frame_bytes(g_prev_frame);
    Bytes32 fade = {};
    fade += darkening;
    float p = phase;
    for (int r = 0; r < kFrameHeight; ++r) {
        // The offset negated, at most 255 (INT_MIN cannot be negated).
        const int offset = wave_offset(p);
        const auto amount = static_cast<std::uint8_t>(offset <= -255 ? 255 : -offset);
        Bytes32 darken = {};
        darken += amount;
        for (int i = r * kRowBytes; i < (r + 1) * kRowBytes; i += static_cast<int>(sizeof(Bytes32))) {
            Bytes32 v, f, before;
            std::memcpy(&v, in + i, sizeof v);
            std::memcpy(&f, out + i, sizeof f);
            subtract_clamped_lanes(v, darken);  // max(0, v + offset)
            add_saturated_lanes(f, v);
            std::memcpy(&before, kept + i, sizeof before);
            average_lanes(f, before);
            std::memcpy(kept + i, &f, sizeof f);
            subtract_clamped_lanes(f, fade);
            std::memcpy(out + i, &f, sizeof f);
        }
        advance(p, 0.2);
    }
}

void add_wave_picture_to_trail(const std::uint32_t* picture, float phase, int darkening) {
    if constexpr (kPlainForms) {
        add_wave_picture(picture, phase);
        blend_with_prev();
        save_prev_frame();
        fade_buffer(darkening, g_frame.pixels);
    } else {
        add_wave_picture_to_trail_fast(picture, phase, fade_amount(darkening));
    }
}

void draw_tower_on_black() {
    const Scene8State& s = g_scene8;
    std::memset(g_frame.pixels, 0, kFrameBytes);
    g_cam_eye = {static_cast<float>(std::sin(double{s.orbit}) * kOrbitRadius),
                 static_cast<float>(std::sin(double{s.wobble_y}) * kWobbleHeight),
                 static_cast<float>(std::cos(double{s.orbit}) * kOrbitRadius)};
    g_cam_target = {0.0f, 0.0f, 0.0f};
    g_roll = 0.0f;
    build_view_matrix();
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    draw_tower(tower_spacing(s.spread_angle));
}

void scene8_draw() {
    draw_tower_on_black();
    const int level = g_music_pos > kScene8FadePosition - 1 ? g_scene8.fade_out : 0;
    add_wave_picture_to_trail(g_texture, g_scene8.wave_phase, level);
}

// ---- per-tick update ------------------------------------------------------------

void scene8_per_tick() {
    Scene8State& s = g_scene8;
    if (g_music_pos == kScene8FadePosition) step_counter(s.fade_out);
    advance(s.orbit, kOrbitStep);
    advance(s.wave_phase, kWaveStep);
    advance(s.wobble_y, kWobbleStep);
    advance(s.spread_angle, kSpreadStep);
}
