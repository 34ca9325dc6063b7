// Numbers, noise, canvases and the shapes the pictures are made of.

#include "tools/images/image_gen.h"

#include <algorithm>
#include <cmath>

// Sine by a Taylor polynomial on [-pi/2, pi/2] after range reduction; the error
// stays below 1e-7, far under one palette step, and it is the same on every machine.
double sine(double x) {
    // The nearest whole number of turns: for x = 7 it is floor(1.114 + 0.5) = 1, which leaves
    // about 0.717.
    const double turns = std::floor(x / (2.0 * kPi) + 0.5);
    x -= turns * 2.0 * kPi;  // now in [-pi, pi]
    // Mirrors about pi/2, where the sine keeps its value: 3 becomes about 0.1416. The next line
    // does the same on the negative side.
    if (x > kPi / 2.0) x = kPi - x;
    if (x < -kPi / 2.0) x = -kPi - x;
    const double x2 = x * x;
    double term = x, sum = x;
    for (int k = 1; k <= 6; ++k) {
        // Makes each term from the one before, so no power or factorial is computed; the last one
        // is x^13 / 13!.
        term *= -x2 / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double cosine(double x) { return sine(x + kPi / 2.0); }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The edges must differ, as their distance is the divisor. With edge0 above edge1 the ramp falls
// instead: edges 1 and 0 at x = 0.25 give t = 0.75 and a result of about 0.84.
float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// t is not clamped, so values outside 0 to 1 extrapolate beyond the two colours.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Rgb rgb8(int r, int g, int b) { return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f}; }

// Needs at least one stop, in ascending order of position. The first stop at or after t ends the
// segment, so t lies strictly above the stop before it; two stops at one position make a hard step
// and never a division by zero.
Rgb gradient(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (std::size_t k = 1; k < stops.size(); ++k)
        if (t <= stops[k].at)
            return mix(stops[k - 1].colour, stops[k].colour,
                       (t - stops[k - 1].at) / (stops[k].at - stops[k - 1].at));
    return stops.back().colour;
}

// Multiplies and shifts wrap in 32-bit unsigned arithmetic, so negative coordinates work and the
// same input gives the same value everywhere.
float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, which keeps the result below 1.
    return float(h >> 8) / 16777216.0f;
}

float value_noise(float x, float y, std::uint32_t seed) {
    // floor rather than a plain cast, which would round towards zero: x = -0.25 belongs to cell -1
    // with tx = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = std::int32_t(fx), iy = std::int32_t(fy);
    float tx = x - fx, ty = y - fy;
    // Flattens the slope at the lattice points, so that neighbouring cells join without a visible
    // crease.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float top = hash01(ix, iy, seed) + (hash01(ix + 1, iy, seed) - hash01(ix, iy, seed)) * tx;
    const float bottom =
        hash01(ix, iy + 1, seed) + (hash01(ix + 1, iy + 1, seed) - hash01(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Each octave has twice the frequency, half the weight and its own seed. Dividing by the summed
// weights, 0.875 for three octaves, keeps the range of a single octave. At least one octave is
// needed, or this is 0 / 0.
float fractal_noise(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int k = 0; k < octaves; ++k) {
        sum += value_noise(x, y, seed + std::uint32_t(k) * 977u) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    return sum / total;
}

Canvas make_canvas(int width, int height, Rgb fill) {
    return {width, height, std::vector<Rgb>(std::size_t(width) * std::size_t(height), fill)};
}

Mask make_mask(int width, int height) {
    return {width, height, std::vector<float>(std::size_t(width) * std::size_t(height), 0.0f)};
}

// Rows are stored one after another, and the caller must keep x and y inside the canvas.
Rgb& pixel(Canvas& canvas, int x, int y) { return canvas.pixels[std::size_t(y * canvas.width + x)]; }

// Canvas and mask are paired by index, so both must have the same width and height.
void paint(Canvas& canvas, const Mask& mask, Rgb colour, float alpha) {
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const float a = mask.cover[i] * alpha;
        if (a > 0.0f) canvas.pixels[i] = mix(canvas.pixels[i], colour, a);
    }
}

// Adds instead of blending: black leaves the canvas as it is, and bright spots stop at 1.
void add_light(Canvas& canvas, const Mask& mask, Rgb colour, float amount) {
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const float a = mask.cover[i] * amount;
        Rgb& p = canvas.pixels[i];
        p = {std::min(1.0f, p.r + colour.r * a), std::min(1.0f, p.g + colour.g * a),
             std::min(1.0f, p.b + colour.b * a)};
    }
}

// One box pass along x (dx = 1) or y (dx = 0); edges count as empty.
static Mask box_pass(const Mask& in, int radius, bool along_x) {
    Mask out = make_mask(in.width, in.height);
    // The divisor stays the full window width at the borders too, so coverage fades towards the
    // edge of the mask.
    const float norm = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = along_x ? x + k : x, sy = along_x ? y : y + k;
                if (sx >= 0 && sx < in.width && sy >= 0 && sy < in.height)
                    sum += in.cover[std::size_t(sy * in.width + sx)];
            }
            out.cover[std::size_t(y * in.width + x)] = sum * norm;
        }
    return out;
}

// Three box blurs in a row come close to a Gaussian. Coverage spreads up to 3 * radius pixels each
// way, and radius 0 changes nothing.
Mask blurred(const Mask& mask, int radius) {
    Mask m = mask;
    for (int pass = 0; pass < 3; ++pass) m = box_pass(box_pass(m, radius, true), radius, false);
    return m;
}

void clamp_canvas(Canvas& canvas) {
    for (Rgb& p : canvas.pixels) p = {clamp01(p.r), clamp01(p.g), clamp01(p.b)};
}

// Raises coverage to `value` at (x, y) if that is more than it has.
static void cover(Mask& mask, int x, int y, float value) {
    // The shape functions may ask for pixels outside the mask; those are dropped here.
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height || value <= 0.0f) return;
    float& c = mask.cover[std::size_t(y * mask.width + x)];
    // Taking the maximum keeps overlapping strokes from adding up, so joints between segments do
    // not show.
    c = std::max(c, std::min(1.0f, value));
}

void stroke_segment(Mask& mask, float x0, float y0, float x1, float y1, float radius) {
    // The box is a pixel wider than the stroke, which leaves room for its soft edge.
    const int left = int(std::floor(std::min(x0, x1) - radius - 1.0f));
    const int right = int(std::ceil(std::max(x0, x1) + radius + 1.0f));
    const int top = int(std::floor(std::min(y0, y1) - radius - 1.0f));
    const int bottom = int(std::ceil(std::max(y0, y1) + radius + 1.0f));
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = std::max(top, 0); y <= std::min(bottom, mask.height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, mask.width - 1); ++x) {
            // Pixel centres sit at +0.5.
            const float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            // Position of the nearest point along the segment, held between its ends, which makes
            // the caps round. A segment of no length uses its start point; fill_disc depends on
            // that.
            const float t = len2 > 0.0f ? clamp01((px * dx + py * dy) / len2) : 0.0f;
            const float ex = px - dx * t, ey = py - dy * t;
            const float dist = std::sqrt(ex * ex + ey * ey);
            // Coverage falls over one pixel across the edge: with radius 3 it is full up to a
            // distance of 2.5, one half at 3 and zero at 3.5.
            cover(mask, x, y, radius + 0.5f - dist);
        }
}

void fill_disc(Mask& mask, float cx, float cy, float radius) { stroke_segment(mask, cx, cy, cx, cy, radius); }

void fill_rect(Mask& mask, float x0, float y0, float x1, float y1) {
    for (int y = std::max(0, int(std::floor(y0))); y < std::min(mask.height, int(std::ceil(y1))); ++y)
        for (int x = std::max(0, int(std::floor(x0))); x < std::min(mask.width, int(std::ceil(x1))); ++x) {
            // The part of the pixel that the rectangle overlaps: from 1.25 to 3.5, pixels 1, 2 and
            // 3 get 0.75, 1 and 0.5.
            const float cx = std::min(float(x + 1), x1) - std::max(float(x), x0);
            const float cy = std::min(float(y + 1), y1) - std::max(float(y), y0);
            cover(mask, x, y, cx * cy);
        }
}

void stroke_ring(Mask& mask, float cx, float cy, float radius, float half_width) {
    // Two pixels of slack make up for the truncation here and in the centre. The loops may leave
    // the mask, as cover() checks the bounds.
    const int reach = int(radius + half_width + 2.0f);
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
        for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
            const float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
            const float dist = std::fabs(std::sqrt(px * px + py * py) - radius);
            cover(mask, x, y, half_width + 0.5f - dist);
        }
}

void harden(Mask& mask, float level) {
    for (float& c : mask.cover) c = c >= level ? 1.0f : 0.0f;
}

// Includes both end colours: a count of 5 uses 0, 0.25, 0.5, 0.75 and 1. A count of 1 gives just
// a, as the divisor would be zero.
void add_ramp(std::vector<Rgb>& palette, Rgb a, Rgb b, int count) {
    for (int k = 0; k < count; ++k)
        palette.push_back(count == 1 ? a : mix(a, b, float(k) / float(count - 1)));
}
