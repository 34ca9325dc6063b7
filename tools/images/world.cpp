// The one landscape of the demo: a dusk sky over a ridge of hills and an
// endless grid floor, with a banded sun on the horizon. The flicker picture
// looks at it through a camera; the environment texture shows it reflected in
// a mirror ball. Directions are world directions, y up, not necessarily unit.

#include "tools/images/world.h"

#include <cmath>

const Rgb kNight = rgb8(6, 5, 22);
const Rgb kDusk = rgb8(28, 14, 62);
const Rgb kViolet = rgb8(86, 26, 118);
const Rgb kMagenta = rgb8(226, 46, 140);
const Rgb kCoral = rgb8(255, 112, 84);
const Rgb kAmber = rgb8(255, 196, 92);
const Rgb kCyan = rgb8(70, 214, 255);
const Rgb kIvory = rgb8(255, 244, 226);

namespace {

// The sun sits straight ahead (+z), a little above the horizon.
constexpr float kSunRise = 0.16f;
constexpr float kSunRadius = 0.21f;  // in tangent-plane units, about 12 degrees

float fract(float v) { return v - std::floor(v); }

Rgb sky(float up) {
    static const std::vector<Stop> stops = {
        {0.0f, kAmber}, {0.035f, kCoral}, {0.10f, kMagenta}, {0.24f, kViolet}, {0.5f, kDusk}, {1.0f, kNight}};
    return gradient(stops, up);
}

// Height of the hills above the horizon for a horizontal direction (hx, hz) of
// unit length; sampling noise on the unit circle makes the ridge seamless.
float ridge(float hx, float hz) {
    const float n = fractal_noise(hx * 2.6f + 7.0f, hz * 2.6f + 3.0f, 5, 41u);
    const float far = fractal_noise(hx * 1.3f + 11.0f, hz * 1.3f + 5.0f, 3, 43u);
    return 0.006f + 0.10f * n * n + 0.035f * far;
}

// The sun disc: amber at the top, coral below, with gaps in its lower half
// that widen towards the horizon. Returns the coverage through `colour`.
float sun(float x, float y, float z, Rgb& colour) {
    // Tangent-plane coordinates around the sun direction (0, kSunRise, 1).
    if (z <= 0.0f) return 0.0f;
    const float u = x / z, v = y / z - kSunRise;
    const float r2 = u * u + v * v;
    if (r2 >= kSunRadius * kSunRadius) return 0.0f;
    const float t = (kSunRadius - v) / (2.0f * kSunRadius);  // 0 at the top, 1 at the bottom
    colour = gradient({{0.0f, kIvory}, {0.25f, kAmber}, {0.7f, kCoral}, {1.0f, kMagenta}}, t);
    if (t > 0.45f) {
        const float band = fract((t - 0.45f) * 14.0f);
        if (band < 0.12f + (t - 0.45f) * 1.2f) return 0.0f;
    }
    return 1.0f;
}

Rgb ground(float x, float y, float z) {
    // The floor is the plane one unit below the eye.
    const float t = -1.0f / y;
    const float px = x * t * 0.5f, pz = z * t * 0.5f;
    const float lx = std::fabs(fract(px) - 0.5f), lz = std::fabs(fract(pz) - 0.5f);
    // Lines thin out with distance so that the far grid melts into haze.
    const float width = 0.03f + 0.004f * t;
    const float line = std::max(smoothstep(width, 0.0f, 0.5f - lx), smoothstep(width, 0.0f, 0.5f - lz));
    const float haze = clamp01(t / 28.0f);
    const Rgb base = mix(rgb8(12, 4, 30), rgb8(50, 12, 70), haze);
    const Rgb lit = mix(kMagenta, kCyan, clamp01(0.9f - t / 14.0f));
    Rgb c = mix(base, lit, line * (1.0f - haze * haze));
    // The sun's sheen on the floor, a soft column below it.
    const float sheen = clamp01(1.0f - std::fabs(x / z) * 4.0f) * clamp01(1.0f + y * 6.0f);
    return mix(c, kCoral, sheen * sheen * 0.45f);
}

}  // namespace

Rgb world_colour(float x, float y, float z, bool stars) {
    const float len = std::sqrt(x * x + y * y + z * z);
    x /= len;
    y /= len;
    z /= len;
    if (y < 0.0f) return ground(x, y, z);
    const float h = std::sqrt(x * x + z * z);
    const float hill = h > 0.0f ? ridge(x / h, z / h) : 0.0f;
    if (y < hill) {
        // Hills are dark, with a rim of light along their crest.
        const float rim = smoothstep(hill - 0.007f, hill, y);
        return mix(rgb8(20, 8, 40), mix(kMagenta, kAmber, 0.45f), rim * 0.9f);
    }
    Rgb c = sky(y);
    Rgb sun_colour{};
    if (sun(x, y, z, sun_colour) > 0.0f) c = sun_colour;
    // Stars in the upper sky: one lattice cell of directions in a few hundred.
    if (stars && y > 0.2f) {
        // A pseudo-angle around the vertical axis: 0..4 once round.
        const float around = z >= 0.0f ? 1.0f + x / (std::fabs(x) + z) : 3.0f - x / (std::fabs(x) - z);
        const float s = hash01(std::int32_t(std::floor(around * 260.0f)), std::int32_t(std::floor(y * 260.0f)), 7u);
        if (s > 0.994f) c = mix(c, kIvory, (s - 0.994f) / 0.006f * clamp01((y - 0.2f) * 4.0f));
    }
    return c;
}
