// Rasterizer A: perspective-textured triangles into g_frame, depth-tested
// against g_zbuffer. Coverage: rows trunc(y0) + 1 to trunc(y2); in a row,
// trunc(xr - xl) + 1 pixels from column trunc(xl). u and v are divided exactly
// at the ends of 16-pixel spans and stepped in 8.8 fixed point between them.

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "engine/engine.h"
#include "image/image.h"

namespace {

// 8.8 fixed-point texel coordinates wrap as the 32-bit registers they were
// made for do: trunc(u) * 256 of a far-off u overflows, and so may the sum.
std::int32_t wrapping_mul(int a, int b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// One span's stepping: texel column and row in 8.8 fixed point, depth w.
struct SpanStep {
    std::int32_t uf, vf, duf, dvf;
    float wp, dwp;
};

struct Texture {
    const std::uint32_t* texels;
    int width, height;
};

void draw_span(int p, int count, SpanStep s, const Texture& tex) {
    const int column_mask = tex.width - 1, row_mask = tex.height - 1;
    for (int i = 0; i < count; ++i, ++p) {
        assert(p >= 0 && p < kFramePixels);
        if (!(g_zbuffer[p] > s.wp)) {
            g_zbuffer[p] = s.wp;
            // >> is arithmetic, so negative coordinates wrap like positive ones.
            const int texel = ((s.vf >> 8) & row_mask) * tex.width + ((s.uf >> 8) & column_mask);
            assert(texel >= 0 && texel < tex.width * tex.height);
            g_frame.pixels[p] =
                (g_frame.pixels[p] & 0xFF000000u) | (tex.texels[texel] & 0x00FFFFFFu);
        }
        s.uf = wrapping_add(s.uf, s.duf);
        s.vf = wrapping_add(s.vf, s.dvf);
        s.wp += s.dwp;
    }
}

// The whole texel part of u and v: their fraction is dropped at every span start.
SpanStep span_start(float u, float v, float w) {
    return {wrapping_mul(trunc_to_int(u), 256), wrapping_mul(trunc_to_int(v), 256), 0, 0, w, 0.0f};
}

void draw_row(const PerspectiveSetup& s, int r, const PerspectiveRow& row, const Texture& tex) {
    // Not trunc(xr) - trunc(xl) + 1: a left fraction above the right one ends
    // the span a column early. Undefined or reversed ends give n <= 0.
    int n = trunc_to_int(row.xr - row.xl) + 1;
    if (n <= 0) return;
    int p = r * kFrameWidth + trunc_to_int(row.xl);
    float uw = row.uwl, vw = row.vwl, w = row.wl;
    float u = uw * (1.0f / w), v = vw * (1.0f / w);
    while (n >= 16) {
        const float we = w + 16.0f * s.d_w, uwe = uw + 16.0f * s.d_uw, vwe = vw + 16.0f * s.d_vw;
        const float ue = uwe * (1.0f / we), ve = vwe * (1.0f / we);
        SpanStep step = span_start(u, v, w);
        // The whole-texel change over the span, times 16: not trunc(16 * change).
        step.duf = wrapping_mul(trunc_to_int(ue - u), 16);
        step.dvf = wrapping_mul(trunc_to_int(ve - v), 16);
        step.dwp = (we - w) * 0.0625f;
        draw_span(p, 16, step, tex);
        p += 16;
        n -= 16;
        uw = uwe, vw = vwe, w = we, u = ue, v = ve;
    }
    if (n > 0) {
        const float m = static_cast<float>(n);
        const float wm = w + m * s.d_w, uwm = uw + m * s.d_uw, vwm = vw + m * s.d_vw;
        const float um = uwm * (1.0f / wm), vm = vwm * (1.0f / wm);
        SpanStep step = span_start(u, v, w);
        step.duf = trunc_to_int(256.0f * ((um - u) / m));
        step.dvf = trunc_to_int(256.0f * ((vm - v) / m));
        step.dwp = (wm - w) / m;
        draw_span(p, n, step, tex);
    }
}

bool same_point(const TriVertex& a, const TriVertex& b) {
    return a.x == b.x && a.y == b.y;
}

constexpr bool power_of_two(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

void fill_textured_triangle(const std::uint32_t* texels, int width, int height) {
    assert(texels != nullptr && power_of_two(width) && power_of_two(height));
    project_triangle();
    if (same_point(g_tri[0], g_tri[1]) || same_point(g_tri[1], g_tri[2]) ||
        same_point(g_tri[0], g_tri[2]))
        return;
    PerspectiveSetup setup;
    if (!set_up_perspective(&setup)) return;
    const Texture tex = {texels, width, height};
    const auto last = static_cast<float>(trunc_to_int(g_tri[2].y));
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last; r += 1.0f) {
        if (r > 199.0f) break;
        PerspectiveRow row;
        if (perspective_row(setup, r, 319.0f, &row)) draw_row(setup, trunc_to_int(r), row, tex);
    }
}

void draw_textured_triangle(const std::uint32_t* texels, int width, int height) {
    assert(texels != nullptr && power_of_two(width) && power_of_two(height));
    TriVertex parts[2][3];
    const int count = clip_near_plane(parts);
    for (int i = 0; i < count; ++i) {
        std::copy(parts[i], parts[i] + 3, g_tri);
        fill_textured_triangle(texels, width, height);
    }
}
