// Scene 2: a backdrop with two scrolling bands fades in under scene 1's last
// picture; then two rippling spheres of additive glow flares, a large pinkish
// red one and a small yellow-green one, fade in over it. From position 7 the
// flares stay at full strength, from position 8 everything under them fades
// to black, and the scene ends at position 10.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "simd/lanes.h"
#include "image/image.h"
#include "simd/cpu_clones.h"
#include "scenes/scene2_internal.h"
#include "scenes/sprites.h"
#include "scenes/animation.h"
#include "shell/shell.h"

Vec3 g_sphere_unit[kSpherePoints];
Vec3 g_sphere_points[kSpherePoints];
Vec3 g_sphere_turned[kSpherePoints];
Scene2State g_scene2;

// Per-tick steps of the animation variables.
constexpr double kWobbleStep = 0.007;  // radians a tick
constexpr double kTurnX = 0.004;
constexpr double kTurnY = 0.003;
constexpr double kTurnZ = 0.002;

// Band scroll phases run 0..249: the strip's last six columns are never shown.
constexpr int kBandPhaseTop = 249;
// The bands start half a repeat apart, so the two do not show the same
// columns of the strip one above the other in the first frames.
constexpr std::uint8_t kBandStart1 = 0;
constexpr std::uint8_t kBandStart2 = 125;

constexpr float kViewDist = 80.0f;

// The strip: 256x20 pixels at the start of g_prev_frame; a band shows rows 0..13.
constexpr int kStripWidth = 256;
constexpr int kStripHeight = 20;
constexpr int kBandRows = 14;
constexpr int kUpperBandRow = 100;
constexpr int kLowerBandRow = 182;

// The flare's top-left corner lies half the texel grid (8 pixels) left of and
// above the projected point, so the drawn 8x8 flare's centre sits 4 pixels left
// of and above it: a point at the origin has its centre texel at (156, 96).
constexpr float kFlareLeft = 160.0f - kFlareSide / 2;
constexpr float kFlareTop = 100.0f - kFlareSide / 2;

constexpr int kSphereSide = 32;  // meridians, and points along each

// ---- set-up -------------------------------------------------------------------

void build_flare() {
    constexpr double kStep = 3.1415926 * 0.0625;  // pi / 16 a texel
    for (int j = 0; j < kFlareSide; ++j) {
        for (int i = 0; i < kFlareSide; ++i) {
            const double p = std::sin(j * kStep) * std::sin(i * kStep);
            std::uint8_t* texel = g_flare + 4 * (j * kFlareSide + i);
            texel[0] = static_cast<std::uint8_t>(trunc_to_int(255.0 * std::pow(p, 3.0)));
            texel[1] = static_cast<std::uint8_t>(trunc_to_int(255.0 * std::pow(p, 4.0)));
            texel[2] = static_cast<std::uint8_t>(trunc_to_int(255.0 * std::pow(p, 2.0)));
            texel[3] = 0;
        }
    }
}

void build_unit_sphere() {
    // A half circle from the top (0, 1, 0) to about the bottom, in the x-y plane.
    float half_circle[kSphereSide];
    float a = 0.0f;
    for (int k = 0; k < kSphereSide; ++k) {
        half_circle[k] = a;
        g_sphere_unit[k] = {sin_of(a), cos_of(a), 0.0f};
        advance(a, 0.1013416967741936);
    }
    // Turned about y in 32 steps of pi/16; meridian 0 rewrites the half circle.
    float b = 0.0f;
    for (int m = 0; m < kSphereSide; ++m) {
        for (int k = 0; k < kSphereSide; ++k) {
            const float s = sin_of(half_circle[k]);
            g_sphere_unit[m * kSphereSide + k] = {cos_of(b) * s, cos_of(half_circle[k]), -sin_of(b) * s};
        }
        advance(b, 0.1963495375);
    }
}

void scene2_setup() {
    load_bmp24(g_asset_scene2_backdrop_bmp, g_texture, kFrameWidth, kFrameHeight,
               sizeof g_asset_scene2_backdrop_bmp);
    decode_pcx(kStripWidth, kStripHeight, g_asset_scene2_bands_pcx, g_pcx_pixels,
               sizeof g_asset_scene2_bands_pcx);
    expand_palette(g_pcx_pixels, g_prev_frame.pixels, kStripWidth * kStripHeight);
    build_flare();
    build_unit_sphere();
    g_view_dist = kViewDist;
    // Both spheres start unturned, their poles straight up and down.
    g_scene2 = Scene2State{0, 0, 0, 0.0f, kBandStart1, kBandStart2, 0.0f, 0.0f, 0.0f};
    restart_tick_clock();
}

// ---- drawing --------------------------------------------------------------------

// The sines of the ripple's two phases at the points in the order they are
// shaped. The second phase starts at 0 in every call, so its sines never
// change; both spheres of a frame are shaped from the same first phase, so
// its sines are kept for the next call with the same phase.
struct RippleSines {
    bool ready = false;
    float phase = 0.0f;
    double of_p[kSpherePoints];
    double of_q[kSpherePoints];
};
static RippleSines g_ripple;

static void prepare_ripple_sines(float phase) {
    RippleSines& r = g_ripple;
    if (!r.ready) {
        float q = 0.0f;
        for (double& sine : r.of_q) {
            sine = std::sin(double{q});
            advance(q, 0.2);
        }
    } else if (r.phase == phase) {
        return;
    }
    float p = phase;
    for (double& sine : r.of_p) {
        sine = std::sin(double{p});
        advance(p, 0.01);
    }
    r.ready = true;
    r.phase = phase;
}

// The two spheres differ only in their radius and ripple. The ripple's phases
// p (from phase) and q (from 0) step by 0.01 and 0.2 along the points in the
// loops' order, so that order decides the pattern on the surface.
static void shape_sphere(float phase, double radius, double ripple) {
    prepare_ripple_sines(phase);
    int k = 0;  // the points in stepping order
    for (int l = 0; l < kSphereSide; ++l) {
        for (int m = 0; m < kSphereSide; ++m, ++k) {
            const auto s = static_cast<float>(g_ripple.of_p[k] * ripple + radius + g_ripple.of_q[k] * ripple);
            const int n = m * kSphereSide + l;
            const Vec3& unit = g_sphere_unit[n];
            g_sphere_points[n] = {unit.x * s, unit.y * s, unit.z * s};
        }
    }
}

void shape_sphere_large(float phase) { shape_sphere(phase, 80.0, 30.0); }
void shape_sphere_small(float phase) { shape_sphere(phase, 50.0, 20.0); }

void draw_flares_plain(const MappedFlare& flare) {
    const float d = g_view_dist;
    for (const Vec3& v : g_sphere_turned) {
        if (v.z <= 1.0f - d) continue;  // behind the centre of projection, or closer than one unit
        add_mapped_flare(flare, trunc_to_int(v.x * d / (d + v.z) + kFlareLeft),
                         trunc_to_int(v.y * d / (d + v.z) + kFlareTop));
    }
}

// Fast twin of draw_flares_plain: eight points projected at a time, each lane
// in the same float operations, before their flares are added in the points'
// order. A point whose z is NaN, which the plain form projects off the
// screen, is skipped here.
RETRACE_CPU_CLONES static void draw_flares_fast(const MappedFlare& flare) {
    static_assert(kSpherePoints % kLanes == 0);
    const float d = g_view_dist;
    for (int i = 0; i < kSpherePoints; i += kLanes) {
        Floats8 x, y, z;
        for (int k = 0; k < kLanes; ++k) {
            const Vec3& v = g_sphere_turned[i + k];
            x[k] = v.x, y[k] = v.y, z[k] = v.z;
        }
        const Masks8 in_front = z > 1.0f - d;
        Ints8 left, top;
        trunc_lanes(x * d / (d + z) + kFlareLeft, left);
        trunc_lanes(y * d / (d + z) + kFlareTop, top);
        int corners[kLanes][2], count = 0;
        for (int k = 0; k < kLanes; ++k)
            if (in_front[k]) corners[count][0] = left[k], corners[count++][1] = top[k];
        for (int k = 0; k < count; ++k) add_mapped_flare(flare, corners[k][0], corners[k][1]);
    }
}

// The flare is mapped once, by map.
static void draw_flares(void (*map)(MappedFlare*)) {
    MappedFlare flare;
    map(&flare);
    if constexpr (kPlainForms)
        draw_flares_plain(flare);
    else
        draw_flares_fast(flare);
}

void draw_flares_bgr() { draw_flares(map_flare_bgr); }
void draw_flares_grb() { draw_flares(map_flare_grb); }

void add_strip_band_plain(std::uint8_t phase, int row) {
    const std::uint8_t* strip = frame_bytes(g_prev_frame);
    for (int r = 0; r < kBandRows; ++r) {
        if (row + r < 0 || row + r >= kFrameHeight) continue;
        std::uint8_t t = phase;
        for (int c = 0; c < kFrameWidth; ++c) {
            ++t;
            if (t > kBandPhaseTop) t = 0;
            const std::uint8_t* in = strip + 4 * (r * kStripWidth + t);
            std::uint8_t* out = frame_bytes(g_frame) + 4 * ((row + r) * kFrameWidth + c);
            for (int b = 0; b < 3; ++b) out[b] = add_saturated(out[b], in[b]);
        }
    }
}

// Fast twin of add_strip_band_plain: runs of whole strip columns, t from phase
// + 1 (an 8-bit sum) to 249 and then from 0, each added by
// add_colours_saturated.
static void add_strip_band_fast(std::uint8_t phase, int row) {
    const std::uint32_t* strip = g_prev_frame.pixels;
    int first = static_cast<std::uint8_t>(phase + 1);
    if (first > kBandPhaseTop) first = 0;
    for (int r = 0; r < kBandRows; ++r) {
        const int screen_row = row + r;
        if (screen_row < 0 || screen_row >= kFrameHeight) continue;
        const std::uint32_t* in = strip + r * kStripWidth;
        std::uint32_t* out = g_frame.pixels + screen_row * kFrameWidth;
        for (int c = 0, t = first; c < kFrameWidth; t = 0) {
            const int run = std::min(kFrameWidth - c, kBandPhaseTop + 1 - t);
            add_colours_saturated(out + c, in + t, run);
            c += run;
        }
    }
}

void add_strip_band(std::uint8_t phase, int row) {
    if constexpr (kPlainForms)
        add_strip_band_plain(phase, row);
    else
        add_strip_band_fast(phase, row);
}

static void add_bands() {
    add_strip_band(g_scene2.band_phase_1, kUpperBandRow);
    add_strip_band(g_scene2.band_phase_2, kLowerBandRow);
}

static void draw_backdrop() {
    std::memcpy(g_frame.pixels, g_texture, kFrameBytes);
    add_bands();
}

// draw_backdrop, then add_to_frame(g_picture_b): saturated adds of bytes
// that are never negative give the same sum in any order, so the picture is
// added before the bands, in the same pass as the copy.
static void draw_backdrop_and_picture() {
    add_to_frame_from(g_texture, g_picture_b.pixels);
    add_bands();
}

// transform_object takes at most kMeshCapacity points a call, the size of the
// mesh buffers; the sphere's 1024 go through in two halves. Every point is
// turned on its own, so the halves give the same result as one call.
constexpr int kHalfSphere = kSpherePoints / 2;
static_assert(kHalfSphere <= kMeshCapacity);

static void turn_sphere() {
    transform_object(g_sphere_points, g_sphere_turned, kHalfSphere, 0, 0, 0);
    transform_object(g_sphere_points + kHalfSphere, g_sphere_turned + kHalfSphere, kHalfSphere, 0, 0, 0);
}

static void draw_spheres() {
    const Scene2State& s = g_scene2;
    shape_sphere_large(s.wobble);
    set_object_rotation(s.angle_x, s.angle_y, s.angle_z);
    turn_sphere();
    draw_flares_bgr();
    shape_sphere_small(s.wobble);
    turn_sphere();
    draw_flares_grb();
}

Scene2Layout scene2_layout() {
    // Position 7 brings the closing layout whatever the counters show.
    if (g_music_pos >= 7) return Scene2Layout::closing;
    if (g_scene2.intro_level != kCounterTop) return Scene2Layout::intro;
    if (g_scene2.flare_level != kCounterTop) return Scene2Layout::flare_fade_in;
    return Scene2Layout::main;
}

void scene2_draw() {
    const Scene2State& s = g_scene2;
    switch (scene2_layout()) {
        case Scene2Layout::closing:
            // The flares come after the darkening and stay at full strength.
            draw_backdrop_and_picture();
            fade_buffer(s.fade_out, g_frame.pixels);
            draw_spheres();
            break;
        case Scene2Layout::intro:
            // The overlay after the darkening: at full strength from the first frame.
            draw_backdrop();
            fade_buffer(kCounterTop - s.intro_level, g_frame.pixels);
            add_to_frame(g_picture_b.pixels);
            break;
        case Scene2Layout::flare_fade_in:
            // The flares alone on black, darkened, then the background added back.
            draw_backdrop_and_picture();
            std::memcpy(g_scratch.pixels, g_frame.pixels, kFrameBytes);
            std::memset(g_frame.pixels, 0, kFrameBytes);
            draw_spheres();
            fade_buffer(kCounterTop - s.flare_level, g_frame.pixels);
            add_to_frame(g_scratch.pixels);
            break;
        case Scene2Layout::main:
            draw_backdrop_and_picture();
            draw_spheres();
            break;
    }
}

// ---- per-tick update ------------------------------------------------------------

static void step_band(std::uint8_t& phase) {
    ++phase;
    if (phase > kBandPhaseTop) phase = 0;
}

void scene2_per_tick() {
    Scene2State& s = g_scene2;
    advance(s.wobble, kWobbleStep);
    step_band(s.band_phase_1);
    step_band(s.band_phase_2);  // the lower band moves twice as fast
    step_band(s.band_phase_2);
    step_counter(s.intro_level);
    if (s.intro_level == kCounterTop) step_counter(s.flare_level);
    if (g_music_pos > 7) step_counter(s.fade_out);
    advance(s.angle_x, kTurnX);
    advance(s.angle_y, kTurnY);
    advance(s.angle_z, kTurnZ);
}
