// The environment maps: the 256x256 colour texture that rasterizer A reads by
// vertex normal (the landscape as seen in a mirror ball), and the 64x64 grey
// map of the cell grid (a lit ball: highlight upper left, dark rim).

#include "tools/images/image_gen.h"
#include "tools/images/world.h"

#include <algorithm>
#include <cmath>

namespace {

// Scenes address the texture with (normal + 1) times 120 or 127, so the ball
// is centred between the two and fills the square; beyond its edge the rim's
// colour continues outwards.
constexpr float kBallCentre = 124.0f;
constexpr float kBallRadius = 124.0f;

// The world direction reflected at a ball point with camera-space normal
// (nx, ny) (y down, the eye looking along +z).
struct Direction {
    float x, y, z;
};
Direction reflected(float nx, float ny) {
    float n2 = nx * nx + ny * ny;
    if (n2 > 0.999f) {
        const float k = std::sqrt(0.999f / n2);
        nx *= k;
        ny *= k;
        n2 = 0.999f;
    }
    const float nz = -std::sqrt(1.0f - n2);
    // r = d - 2 (d.n) n for the view direction d = (0, 0, 1).
    const float rx = -2.0f * nz * nx, ry = -2.0f * nz * ny, rz = 1.0f - 2.0f * nz * nz;
    // Camera y runs down, world y up; turned half round about the vertical, so
    // that the middle of the ball shows the sun ahead.
    return {-rx, -ry, -rz};
}

// The landscape there, with a bare sky: the stars are drawn on the texture.
Rgb reflection(float nx, float ny) {
    const Direction d = reflected(nx, ny);
    return world_colour(d.x, d.y, d.z, false);
}

// Stars as soft discs 1.4 to 2.4 texels in radius, one in about twelve cells of
// 9 x 9 texels wherever the ball reflects the upper sky: scenes magnify the
// texture many times, and a one-texel star would show there as a square.
void add_stars(Canvas& c) {
    constexpr int kCell = 9;
    for (int cy = 0; cy * kCell < 256; ++cy)
        for (int cx = 0; cx * kCell < 256; ++cx) {
            const float s = hash01(cx, cy, 41u);
            if (s < 0.92f) continue;
            const float sx = (float(cx) + 0.2f + 0.6f * hash01(cx, cy, 42u)) * kCell;
            const float sy = (float(cy) + 0.2f + 0.6f * hash01(cx, cy, 43u)) * kCell;
            const Direction d = reflected((sx - kBallCentre) / kBallRadius, (sy - kBallCentre) / kBallRadius);
            const float height = d.y / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (height < 0.25f) continue;
            const float radius = 1.4f + 1.0f * hash01(cx, cy, 44u);
            const float bright = (0.5f + 0.5f * (s - 0.92f) / 0.08f) * clamp01((height - 0.25f) * 5.0f);
            for (int y = int(sy - radius) - 1; y <= int(sy + radius) + 1; ++y)
                for (int x = int(sx - radius) - 1; x <= int(sx + radius) + 1; ++x) {
                    if (x < 0 || y < 0 || x > 255 || y > 255) continue;
                    const float dx = float(x) + 0.5f - sx, dy = float(y) + 0.5f - sy;
                    const float a = bright * (1.0f - smoothstep(0.35f * radius, radius + 0.5f, std::sqrt(dx * dx + dy * dy)));
                    pixel(c, x, y) = mix(pixel(c, x, y), kIvory, a);
                }
        }
}

// Multiplies x by itself n times over: x^(2^n).
float square_n(float x, int n) {
    for (int k = 0; k < n; ++k) x *= x;
    return x;
}

}  // namespace

IndexedPicture paint_env_texture() {
    Canvas c = make_canvas(256, 256, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            Rgb sum{0.0f, 0.0f, 0.0f};
            for (int s = 0; s < 4; ++s) {
                const float sx = float(x) + 0.25f + 0.5f * float(s & 1), sy = float(y) + 0.25f + 0.5f * float(s >> 1);
                const Rgb w = reflection((sx - kBallCentre) / kBallRadius, (sy - kBallCentre) / kBallRadius);
                sum = {sum.r + w.r, sum.g + w.g, sum.b + w.b};
            }
            pixel(c, x, y) = scale(sum, 0.25f);
        }
    add_stars(c);
    std::vector<Rgb> palette;
    add_ramp(palette, kNight, kDusk, 12);
    add_ramp(palette, kDusk, kViolet, 12);
    add_ramp(palette, kViolet, kMagenta, 14);
    add_ramp(palette, kMagenta, kCoral, 12);
    add_ramp(palette, kCoral, kAmber, 12);
    add_ramp(palette, kAmber, kIvory, 10);
    add_ramp(palette, rgb8(12, 4, 30), rgb8(50, 12, 70), 10);
    add_ramp(palette, rgb8(50, 12, 70), kMagenta, 10);
    add_ramp(palette, kMagenta, kCyan, 12);
    add_ramp(palette, rgb8(20, 8, 40), mix(kMagenta, kAmber, 0.45f), 10);
    add_ramp(palette, mix(kNight, kIvory, 0.2f), kIvory, 8);
    add_ramp(palette, mix(kDusk, kIvory, 0.2f), mix(kDusk, kIvory, 0.6f), 5);
    return quantize(c, palette);
}

std::vector<std::uint8_t> make_env_map() {
    // Light from the upper left and in front (camera space: y down, the eye
    // looking along +z, so surfaces facing it have negative z).
    const float lx = -0.5f, ly = -0.6f, lz = -0.62f;
    const float hx = lx, hy = ly, hz = lz - 1.0f;  // half-way vector to the eye
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    std::vector<std::uint8_t> map(64 * 64);
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            // Texel (col, row) is read for u = (nx + 1) * 31 in [col, col + 1).
            const float nx = (float(col) + 0.5f) / 31.0f - 1.0f, ny = (float(row) + 0.5f) / 31.0f - 1.0f;
            const float n2 = nx * nx + ny * ny;
            float level = 0.0f;
            if (n2 < 1.0f) {
                const float nz = -std::sqrt(1.0f - n2);
                const float diffuse = clamp01(nx * lx + ny * ly + nz * lz);
                const float specular = square_n(clamp01((nx * hx + ny * hy + nz * hz) / hl), 5);
                // No dark rim: the edge of the ball brightens into a band,
                // so that a surface turned edge-on to the map's axis shows
                // as a light line along it instead of a black mass, and the
                // unlit side keeps a floor of light that the dither shows.
                const float edge = smoothstep(0.72f, 0.9f, n2) * smoothstep(1.0f, 0.94f, n2);
                level = clamp01(0.14f + 0.55f * diffuse + 0.5f * specular + 0.36f * edge);
                // Dark lines one texel wide where nx or ny is a multiple of
                // a quarter: a grid on the ball that runs across every face
                // drawn with this map, so that flat walls seen from inside
                // show their slope and the spheres their turn.
                const float gx = nx * 4.0f - std::round(nx * 4.0f), gy = ny * 4.0f - std::round(ny * 4.0f);
                if (std::fabs(gx) * 7.75f < 0.5f || std::fabs(gy) * 7.75f < 0.5f) level *= 0.35f;
            }
            map[std::size_t(row * 64 + col)] = std::uint8_t(std::min(15, int(level * 16.0f)));
        }
    return map;
}
