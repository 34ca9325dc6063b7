// Scene 1's pictures: the glow sprite, the flickering landscape, the ringed
// planet that the cross-fade passes through, and the title it ends on.

#include "tools/images/image_gen.h"
#include "tools/images/world.h"

#include <algorithm>
#include <cmath>

Canvas paint_glow_sprite() {
    // A hot core in a wide halo, zero from radius 31 on so that the border and
    // corners add nothing. Red > green > blue everywhere, so each of the three
    // channel orders of scene 1 gives its own tint (amber, blue, green).
    Canvas c = make_canvas(64, 64, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (float(x) + 0.5f - 32.0f) / 31.0f, dy = (float(y) + 0.5f - 32.0f) / 31.0f;
            const float d2 = dx * dx + dy * dy;
            if (d2 >= 1.0f) continue;
            const float halo = (1.0f - d2) * (1.0f - d2);
            const float core = clamp01(1.0f - std::sqrt(d2) * 3.2f);
            const float i = clamp01(halo * halo * 0.5f + halo * 0.12f + core * core * 0.7f);
            pixel(c, x, y) = {clamp01(i * 1.15f), i * i * 0.92f + i * 0.06f, i * i * i * 0.85f};
        }
    return c;
}

Canvas paint_flicker_picture() {
    // The landscape through a camera at the eye, four samples per pixel;
    // the horizon lies on row 120.
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    constexpr float kFocal = 210.0f;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgb sum{0.0f, 0.0f, 0.0f};
            for (int s = 0; s < 4; ++s) {
                const float sx = float(x) + 0.25f + 0.5f * float(s & 1) - 160.0f;
                const float sy = float(y) + 0.25f + 0.5f * float(s >> 1) - 120.0f;
                const Rgb w = world_colour(sx / kFocal, -sy / kFocal, 1.0f);
                sum = {sum.r + w.r, sum.g + w.g, sum.b + w.b};
            }
            pixel(c, x, y) = scale(sum, 0.25f);
        }
    return c;
}

namespace {

// The ringed planet of the first picture: centre, radius, and the ring as an
// ellipse tilted by kRingTilt, its semi-axes in multiples of the planet radius.
// The title that scene 1 lays over this picture fills rows 16-70 and its
// subtitle rows 76-87, so the planet and its ring stay below row 92 and the
// moon beside and below the lettering.
constexpr float kPlanetX = 228.0f, kPlanetY = 134.0f, kPlanetR = 36.0f;
constexpr float kRingTilt = -0.26f;
constexpr float kRingWide = 2.35f, kRingFlat = 0.42f;
constexpr float kSeaLevel = 172.0f;
constexpr float kMoonX = 54.0f, kMoonY = 114.0f, kMoonR = 8.0f;

// Colour of the ring at normalised elliptic radius e (0.55..1 is ring).
float ring_density(float e) {
    if (e < 0.56f || e > 1.0f) return 0.0f;
    const float gap = (e > 0.74f && e < 0.78f) ? 0.15f : 1.0f;  // the dark division
    return gap * (0.55f + 0.45f * value_noise(e * 60.0f, 0.5f, 91u));
}

Rgb planet_view(float x, float y, Rgb behind);

Rgb night_sky(float x, float y) {
    const float t = y / kSeaLevel;
    Rgb c = gradient({{0.0f, kNight}, {0.55f, kDusk}, {0.85f, kViolet}, {1.0f, scale(kMagenta, 0.8f)}}, t);
    // A faint veil of cloud across the upper sky.
    const float veil = fractal_noise(x / 70.0f, y / 24.0f, 4, 23u);
    c = mix(c, kViolet, smoothstep(0.5f, 0.85f, veil) * 0.5f * (1.0f - t));
    // A small moon to the left, lit from the same side as the planet.
    const float mx = (x - kMoonX) / kMoonR, my = (y - kMoonY) / kMoonR, m2 = mx * mx + my * my;
    if (m2 < 1.0f) c = mix(c, mix(kDusk, kIvory, clamp01(0.3f - mx * 0.8f - my * 0.6f)), clamp01((1.0f - m2) * 6.0f));
    const float s = hash01(std::int32_t(x), std::int32_t(y), 3u);
    if (y < kSeaLevel - 24.0f && s > 0.9965f) c = mix(c, kIvory, 0.4f + (s - 0.9965f) * 170.0f);
    return c;
}

// Four samples of the planet over the sky, for smooth edges.
Rgb sky_and_planet(int x, int y) {
    Rgb sum{0.0f, 0.0f, 0.0f};
    for (int s = 0; s < 4; ++s) {
        const float sx = float(x) + 0.25f + 0.5f * float(s & 1), sy = float(y) + 0.25f + 0.5f * float(s >> 1);
        const Rgb c = planet_view(sx, sy, night_sky(float(x), float(y)));
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
    }
    return scale(sum, 0.25f);
}

// The planet and its ring over the sky at (x, y); the ring's far half passes
// behind the planet, its near half in front.
Rgb planet_view(float x, float y, Rgb behind) {
    const float dx = x - kPlanetX, dy = y - kPlanetY;
    const float cs = float(cosine(kRingTilt)), sn = float(sine(kRingTilt));
    const float rx = (dx * cs + dy * sn) / (kPlanetR * kRingWide);
    const float ry = (-dx * sn + dy * cs) / (kPlanetR * kRingWide * kRingFlat);
    const float e = std::sqrt(rx * rx + ry * ry);
    const float ring = ring_density(e);
    const Rgb ring_colour = gradient({{0.56f, kCoral}, {0.8f, kAmber}, {1.0f, kIvory}}, e);
    const bool near_half = ry > 0.0f;

    Rgb c = behind;
    if (ring > 0.0f && !near_half) c = mix(c, ring_colour, ring * 0.8f);
    const float px = dx / kPlanetR, py = dy / kPlanetR, p2 = px * px + py * py;
    if (p2 < 1.0f) {
        const float pz = std::sqrt(1.0f - p2);
        // Light from the upper left, a little from the front.
        const float light = clamp01(-0.62f * px - 0.5f * py + 0.6f * pz);
        const float lat = py * 0.9f + 0.12f * px;
        const float bands = value_noise(0.5f, lat * 9.0f, 17u);
        const Rgb surface = gradient({{0.0f, kMagenta}, {0.5f, kCoral}, {1.0f, kAmber}}, bands);
        Rgb lit = mix(rgb8(24, 8, 44), surface, light);
        lit = mix(lit, kIvory, smoothstep(0.85f, 1.0f, light) * 0.5f);
        c = mix(c, lit, clamp01((1.0f - p2) * kPlanetR * 0.5f));
    }
    if (ring > 0.0f && near_half) {
        c = mix(c, ring_colour, ring * 0.85f);
    }
    return c;
}

}  // namespace

IndexedPicture paint_first_picture() {
    Canvas c = make_canvas(320, 200, kNight);
    for (int y = 0; y < int(kSeaLevel); ++y)
        for (int x = 0; x < 320; ++x) pixel(c, x, y) = sky_and_planet(x, y);
    // The sea mirrors the sky in streaks: each row reads the mirrored row with a
    // sideways shift that is constant along it, so rows stay long runs.
    for (int y = int(kSeaLevel); y < 200; ++y) {
        const float depth = (float(y) - kSeaLevel) / (200.0f - kSeaLevel);
        const int mirror = int(2.0f * kSeaLevel) - y - 1;
        const int shift = int((value_noise(0.3f, float(y) * 0.7f, 5u) - 0.5f) * (6.0f + 30.0f * depth));
        for (int x = 0; x < 320; ++x) {
            const int sx = std::min(319, std::max(0, x + shift));
            const Rgb above = sky_and_planet(sx, mirror);
            const float calm = 0.55f - 0.35f * depth;
            pixel(c, x, y) = mix(scale(kNight, 0.6f), above, calm);
        }
    }
    std::vector<Rgb> palette;
    add_ramp(palette, kNight, kDusk, 16);
    add_ramp(palette, kDusk, kViolet, 16);
    add_ramp(palette, kViolet, scale(kMagenta, 0.8f), 12);
    add_ramp(palette, rgb8(24, 8, 44), kMagenta, 16);
    add_ramp(palette, kMagenta, kCoral, 14);
    add_ramp(palette, kCoral, kAmber, 14);
    add_ramp(palette, kAmber, kIvory, 10);
    add_ramp(palette, kCoral, kIvory, 16);
    add_ramp(palette, scale(kNight, 0.6f), scale(kMagenta, 0.5f), 20);
    add_ramp(palette, scale(kCoral, 0.35f), kCoral, 12);
    add_ramp(palette, kDusk, kIvory, 16);
    add_ramp(palette, kViolet, kCoral, 12);
    return quantize(c, palette);
}

// The demo's name as it appears on every title: chamfered capitals, lit from
// above (ivory to magenta), with a magenta glow; every fourth row is a shade
// darker, like the lines of a picture tube.
void paint_logo(Canvas& canvas, float cx, float top, float unit) {
    Mask letters = make_mask(canvas.width, canvas.height);
    draw_text_centred(letters, "RETRACE", cx, top, unit, unit * 0.48f);
    const Mask glow = blurred(letters, int(unit * 0.6f) + 1);
    add_light(canvas, glow, kMagenta, 1.1f);
    const float height = 6.0f * unit;
    for (int y = 0; y < canvas.height; ++y) {
        const float t = (float(y) - top + unit * 0.5f) / (height + unit);
        Rgb c = gradient({{0.0f, kIvory}, {0.35f, kAmber}, {0.7f, kCoral}, {1.0f, kMagenta}}, t);
        if (y % 4 == 3) c = scale(c, 0.8f);
        for (int x = 0; x < canvas.width; ++x) {
            const float a = letters.cover[std::size_t(y * canvas.width + x)];
            if (a > 0.0f) pixel(canvas, x, y) = mix(pixel(canvas, x, y), c, a);
        }
    }
}

// The colours of the logo and its glow, with black first: the title and the
// closing card both start their palettes with these, so the logo is the same
// on both.
std::vector<Rgb> logo_palette() {
    std::vector<Rgb> palette = {{0.0f, 0.0f, 0.0f}};
    add_ramp(palette, scale(kMagenta, 0.12f), kMagenta, 8);
    add_ramp(palette, kMagenta, kCoral, 12);
    add_ramp(palette, kCoral, kAmber, 12);
    add_ramp(palette, kAmber, kIvory, 12);
    add_ramp(palette, scale(kCoral, 0.8f), scale(kMagenta, 0.8f), 8);
    return palette;
}

IndexedPicture paint_title_picture() {
    Canvas c = make_canvas(320, 200, {0.0f, 0.0f, 0.0f});
    paint_logo(c, 160.0f, 22.0f, kTitleLogoUnit);
    Mask words = make_mask(320, 200);
    const std::string subtitle = "A DEMO IN EIGHT SCENES";
    draw_text_centred(words, subtitle, 160.0f, 77.0f, 1.5f, 0.75f, true);
    const float half = text_width(subtitle, 1.5f) * 0.5f;
    fill_rect(words, 20.0f, 81.0f, 160.0f - half - 8.0f, 82.0f);
    fill_rect(words, 160.0f + half + 8.0f, 81.0f, 300.0f, 82.0f);
    paint(c, words, kCyan);
    std::vector<Rgb> palette = logo_palette();
    add_ramp(palette, scale(kCyan, 0.15f), kCyan, 10);
    return quantize(c, palette);
}
