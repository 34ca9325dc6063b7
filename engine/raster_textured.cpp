// Rasterizer A: perspective-textured triangles into g_frame, depth-tested
// against g_zbuffer. Coverage: rows trunc(y0) + 1 to trunc(y2); in a row,
// trunc(xr - xl) + 1 pixels from column trunc(xl). u and v are divided exactly
// at the ends of 16-pixel spans and stepped in 8.8 fixed point between them.
//
// The rule is written out plainly first (draw_span_plain, draw_textured_row_plain,
// fill_textured_triangle_plain); its fast twin below sets up eight rows at a
// time and draws their spans in batches, eight pixels a step.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "simd/lanes.h"
#include "image/image.h"
#include "simd/cpu_clones.h"

namespace {

// 8.8 fixed-point texel coordinates wrap as the 32-bit registers they were
// made for do: trunc(u) * 256 of a far-off u overflows, and so may the sum.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_times(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The whole texel part of x in 8.8 fixed point: trunc(x) * 256.
std::int32_t whole_texel(float x) {
    return wrapping_times(trunc_to_int(x), 256);
}

// Both sides are powers of two: a texel's index is its row shifted by
// width_shift, plus its column.
struct Texture {
    const std::uint32_t* texels;
    int width, height, width_shift;
};

bool same_point(const TriVertex& a, const TriVertex& b) {
    return a.x == b.x && a.y == b.y;
}

Texture texture_of(const std::uint32_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0 && std::has_single_bit(static_cast<unsigned>(width)) &&
           std::has_single_bit(static_cast<unsigned>(height)));
    return {texels, width, height, std::countr_zero(static_cast<unsigned>(width))};
}

// What both forms do first to g_tri as the clip leaves it: the projection,
// the drop of a triangle with two corners on one point, and the perspective
// set-up. False when nothing is to be drawn.
inline bool set_up_textured(PerspectiveSetup* setup) {
    project_triangle();
    if (same_point(g_tri[0], g_tri[1]) || same_point(g_tri[1], g_tri[2]) || same_point(g_tri[0], g_tri[2]))
        return false;
    return set_up_perspective(setup);
}

// ---- the plain rule ----------------------------------------------------------

// One span: `pixels` pixels from pixel first_pixel (row * 320 + column), the
// texel column and row uf, vf in 8.8 fixed point, stepped by duf, dvf; the
// depth wp, stepped by dwp.
struct TexturedSpan {
    int first_pixel, pixels;
    std::int32_t uf, vf, duf, dvf;
    float wp, dwp;
};

// Each pixel keeps its colour and depth where the depth buffer holds a
// greater (nearer) value than wp; otherwise it takes wp and the colour bytes
// of the texel at row (vf >> 8) & (height - 1), column (uf >> 8) &
// (width - 1), its fourth byte unchanged. Then uf, vf and wp step, whether or
// not the pixel was drawn.
void draw_span_plain(const TexturedSpan& span, const Texture& tex) {
    std::int32_t uf = span.uf, vf = span.vf;
    float wp = span.wp;
    for (int i = 0; i < span.pixels; ++i) {
        const int p = span.first_pixel + i;
        assert(p >= 0 && p < kFramePixels);
        if (!(g_zbuffer[p] > wp)) {
            g_zbuffer[p] = wp;
            // >> is arithmetic, so negative coordinates wrap like positive ones.
            const int texel = ((vf >> 8) & (tex.height - 1)) * tex.width + ((uf >> 8) & (tex.width - 1));
            assert(texel >= 0 && texel < tex.width * tex.height);
            g_frame.pixels[p] = (g_frame.pixels[p] & 0xFF000000u) | (tex.texels[texel] & 0x00FFFFFFu);
        }
        uf = wrapping_add(uf, span.duf);
        vf = wrapping_add(vf, span.dvf);
        wp += span.dwp;
    }
}

constexpr int kSpanPixels = 16;  // u and v are divided exactly every 16 pixels

// Row r from its ends: n = trunc(xr - xl) + 1 pixels from column trunc(xl)
// (not trunc(xr) - trunc(xl) + 1: a left fraction above the right one ends
// the row a column early; undefined or reversed ends give n <= 0), starting
// from the values at xl itself, with u = uw * (1 / w) and v likewise. Every
// span starts at the whole texel part of u and v, their fraction dropped.
void draw_textured_row_plain(const PerspectiveSetup& s, int r, const PerspectiveRow& row, const Texture& tex) {
    int n = trunc_to_int(row.xr - row.xl) + 1;
    if (n <= 0) return;
    int p = r * kFrameWidth + trunc_to_int(row.xl);
    float uw = row.uwl, vw = row.vwl, w = row.wl;
    float u = uw * (1.0f / w), v = vw * (1.0f / w);
    // Whole spans of 16 pixels to the exactly divided values 16 pixels on:
    // u steps by the whole-texel part of its change, times 16 (not
    // trunc(16 * change)), w by a sixteenth of its change.
    while (n >= kSpanPixels) {
        const float we = w + 16.0f * s.d_w, uwe = uw + 16.0f * s.d_uw, vwe = vw + 16.0f * s.d_vw;
        const float ue = uwe * (1.0f / we), ve = vwe * (1.0f / we);
        draw_span_plain({p, kSpanPixels, whole_texel(u), whole_texel(v), wrapping_times(trunc_to_int(ue - u), 16),
                         wrapping_times(trunc_to_int(ve - v), 16), w, (we - w) * 0.0625f},
                        tex);
        p += kSpanPixels;
        n -= kSpanPixels;
        uw = uwe, vw = vwe, w = we, u = ue, v = ve;
    }
    if (n == 0) return;
    // The last span, of m = n pixels, to the exactly divided values m pixels on.
    const auto m = static_cast<float>(n);
    const float wm = w + m * s.d_w, uwm = uw + m * s.d_uw, vwm = vw + m * s.d_vw;
    const float um = uwm * (1.0f / wm), vm = vwm * (1.0f / wm);
    draw_span_plain({p, n, whole_texel(u), whole_texel(v), trunc_to_int(256.0f * ((um - u) / m)),
                     trunc_to_int(256.0f * ((vm - v) / m)), w, (wm - w) / m},
                    tex);
}

}  // namespace

// Rows trunc(y0) + 1 (row 0 when y0 < 0) to trunc(y2), one after another,
// none past row 199.
void fill_textured_triangle_plain(const std::uint32_t* texels, int width, int height) {
    const Texture tex = texture_of(texels, width, height);
    PerspectiveSetup setup;
    if (!set_up_textured(&setup)) return;
    const auto last = static_cast<float>(trunc_to_int(g_tri[2].y));
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last && r <= 199.0f; r += 1.0f) {
        PerspectiveRow row;
        if (perspective_row_plain(setup, r, 319.0f, &row)) draw_textured_row_plain(setup, trunc_to_int(r), row, tex);
    }
}

namespace {

// ---- the fast twin -----------------------------------------------------------

// The fast twin of draw_span_plain: the spans of one triangle are gathered
// and drawn in batches. A span's depth is a chain of float additions (wp,
// wp + dwp, (wp + dwp) + dwp, ...), which, one span after another, bounds the
// speed of every pixel; a batch runs the chains of eight spans side by side in
// the lanes of one vector, each lane adding exactly as the plain chain does.
// Spans are drawn eight pixels a step, and each batch holds spans that take
// the same steps, so that the loop over them always ends where it is guessed
// to: the whole 16-pixel spans, which need no mask for their end, the rows'
// last spans of 9 to 15 pixels, and those of 1 to 8. The pixels of one
// triangle never overlap, so drawing its spans in batches gives the same bits.
constexpr int kBatchSpans = 8 * kLanes;

// Span j of a batch: pixels[j] pixels (1..16) from first_pixel[j]; texel
// column and row uf, vf in 8.8 fixed point, stepped by duf, dvf; depth wp,
// stepped by dwp. There is room for a vector's worth of spans past the last.
struct SpanBatch {
    int size = 0;
    std::int32_t first_pixel[kBatchSpans + kLanes], pixels[kBatchSpans + kLanes];
    std::int32_t uf[kBatchSpans + kLanes], vf[kBatchSpans + kLanes];
    std::int32_t duf[kBatchSpans + kLanes], dvf[kBatchSpans + kLanes];
    float wp[kBatchSpans + kLanes], dwp[kBatchSpans + kLanes];
    alignas(32) float depth[kBatchSpans][kSpanPixels];  // [j][i]: depth at pixel i of span j
};

// depth[j][i] = wp[j] with dwp[j] added i times, in that order (the chain
// draw_span_plain steps), for the first kPixels pixels of each span. The lanes past the last span step zeros.
template <int kPixels>
[[gnu::always_inline]] inline void step_depths(SpanBatch& b) {
    std::memset(b.wp + b.size, 0, sizeof(float) * kLanes);
    std::memset(b.dwp + b.size, 0, sizeof(float) * kLanes);
    for (int j = 0; j < b.size; j += kLanes) {
        Floats8 w, dw;
        std::memcpy(&w, b.wp + j, sizeof w);
        std::memcpy(&dw, b.dwp + j, sizeof dw);
        // Eight steps of eight spans at a time, turned into eight spans' steps.
        for (int i = 0; i < kPixels; i += kLanes) {
            // (Unrolled, the vectors stay in registers.)
            Floats8 steps[kLanes], spans[kLanes];
#pragma GCC unroll 8
            for (Floats8& row : steps) {
                row = w;
                w += dw;
            }
            transpose(steps, spans);
#pragma GCC unroll 8
            for (int k = 0; k < kLanes; ++k) std::memcpy(&b.depth[j + k][i], &spans[k], sizeof spans[k]);
        }
    }
}

// draw_span_plain for a span of at most kSteps * 8 pixels, eight at a time,
// with kSteps * 8 pixels of the buffers after its start. Every lane reads its
// texel, and lanes past the span's end (kMasked), like those behind the depth
// buffer, write back what they read.
template <int kSteps, bool kMasked>
[[gnu::always_inline]] inline void draw_span_fast(const SpanBatch& b, int j, const Texture& tex) {
    const int first = b.first_pixel[j], count = b.pixels[j];
    const Words8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    // uf + i * duf at pixel i, in 32-bit wrapping arithmetic: the plain
    // stepping's sum.
    const auto duf = static_cast<std::uint32_t>(b.duf[j]), dvf = static_cast<std::uint32_t>(b.dvf[j]);
    Words8 uf = static_cast<std::uint32_t>(b.uf[j]) + lane * duf;
    Words8 vf = static_cast<std::uint32_t>(b.vf[j]) + lane * dvf;
    // In locals, since the stores below might otherwise change them.
    const std::uint32_t* texels = tex.texels;
    const int column_mask = tex.width - 1, row_mask = tex.height - 1, row_shift = tex.width_shift;
#pragma GCC unroll 2
    for (int i = 0; i < kSteps * kLanes; i += kLanes) {
        Floats8 z, w;
        Words8 colour;
        std::memcpy(&z, g_zbuffer + first + i, sizeof z);
        std::memcpy(&w, &b.depth[j][i], sizeof w);
        std::memcpy(&colour, g_frame.pixels + first + i, sizeof colour);
        auto keep = reinterpret_cast<Words8>(z > w);
        if (kMasked) keep |= lane + static_cast<std::uint32_t>(i) >= static_cast<std::uint32_t>(count);
        // >> is arithmetic, so negative coordinates wrap like positive ones.
        const Ints8 column = reinterpret_cast<Ints8>(uf) >> 8 & column_mask;
        const Ints8 row = reinterpret_cast<Ints8>(vf) >> 8 & row_mask;
        const auto texel = reinterpret_cast<Words8>((row << row_shift) + column);
        Words8 drawn;
        for (int k = 0; k < kLanes; ++k) drawn[k] = texels[texel[k]];
        // The colour bytes change where a lane draws; the fourth byte stays.
        const Words8 changed = keep ? Words8{} : Words8{} + 0x00FFFFFFu;
        colour ^= (colour ^ drawn) & changed;
        z = reinterpret_cast<Ints8>(keep) ? z : w;
        std::memcpy(g_zbuffer + first + i, &z, sizeof z);
        std::memcpy(g_frame.pixels + first + i, &colour, sizeof colour);
        uf += kLanes * duf;
        vf += kLanes * dvf;
    }
}

// Span j of the batch by draw_span_plain itself. (Out of line, so that the
// loop over a batch does not gather a span's fields for this rare case.)
[[gnu::noinline]] void draw_span_of_batch(const SpanBatch& b, int j, const Texture& tex) {
    draw_span_plain({b.first_pixel[j], b.pixels[j], b.uf[j], b.vf[j], b.duf[j], b.dvf[j], b.wp[j], b.dwp[j]}, tex);
}

// Each span of the batch as draw_span_plain draws it; a span that ends too
// near the frame's end for kSteps whole steps by draw_span_plain itself.
template <int kSteps, bool kMasked>
[[gnu::always_inline]] inline void draw_spans(SpanBatch& b, const Texture& tex) {
    constexpr int kPixels = kSteps * kLanes;
    step_depths<kPixels>(b);
    for (int j = 0; j < b.size; ++j) {
        // A whole span ends inside the frame, so it has its 16 pixels.
        if (!kMasked || b.first_pixel[j] + kPixels <= kFramePixels)
            draw_span_fast<kSteps, kMasked>(b, j, tex);
        else
            draw_span_of_batch(b, j, tex);
    }
    b.size = 0;
}

// The batches of whole spans, and of the rows' last spans of 9 to 15 and of
// 1 to 8 pixels.
RETRACE_CPU_CLONES void draw_whole_batch(SpanBatch& b, const Texture& tex) { draw_spans<2, false>(b, tex); }
RETRACE_CPU_CLONES void draw_long_batch(SpanBatch& b, const Texture& tex) { draw_spans<2, true>(b, tex); }
RETRACE_CPU_CLONES void draw_short_batch(SpanBatch& b, const Texture& tex) { draw_spans<1, true>(b, tex); }

// The spans a row adds: its whole spans, then its last, long or short.
struct RowBatches {
    SpanBatch whole, long_last, short_last;
};

// kPacked[bits] lists the lanes whose bits are set, lowest first.
struct LaneOrder {
    std::int32_t lane[kLanes];
};
constexpr auto kPacked = [] {
    std::array<LaneOrder, 1 << kLanes> orders{};
    for (unsigned bits = 0; bits < orders.size(); ++bits) {
        int at = 0;
        for (int k = 0; k < kLanes; ++k)
            if (bits >> k & 1u) orders[bits].lane[at++] = k;
    }
    return orders;
}();

// The lanes that `order` lists, in its order, stored at `to`: one variable
// shuffle with GCC; clang, which builds the fuzzers, has none, and picks the
// lanes one by one.
template <typename Vector>
[[gnu::always_inline]] inline void store_packed(const Vector& lanes, const Ints8& order, void* to) {
#if defined(__clang__)
    Vector packed;
    for (int k = 0; k < kLanes; ++k) packed[k] = lanes[order[k]];
#else
    const Vector packed = __builtin_shuffle(lanes, order);
#endif
    std::memcpy(to, &packed, sizeof packed);
}

// The spans of the lanes in `drawn` join the batch, in lane order; a full
// batch is drawn first by `draw`.
[[gnu::always_inline]] inline void add_spans(SpanBatch& b, void (*draw)(SpanBatch&, const Texture&),
                                             const Masks8& drawn, const Ints8& first_pixel, const Ints8& pixels,
                                             const Ints8& uf, const Ints8& vf, const Ints8& duf, const Ints8& dvf,
                                             const Floats8& wp, const Floats8& dwp, const Texture& tex) {
    if (b.size > kBatchSpans - kLanes) draw(b, tex);
    unsigned bits = 0;
    for (int k = 0; k < kLanes; ++k) bits |= drawn[k] ? 1u << k : 0u;
    Ints8 order;
    std::memcpy(&order, kPacked[bits].lane, sizeof order);
    const int at = b.size;
    store_packed(first_pixel, order, b.first_pixel + at);
    store_packed(pixels, order, b.pixels + at);
    store_packed(uf, order, b.uf + at);
    store_packed(vf, order, b.vf + at);
    store_packed(duf, order, b.duf + at);
    store_packed(dvf, order, b.dvf + at);
    store_packed(wp, order, b.wp + at);
    store_packed(dwp, order, b.dwp + at);
    b.size = at + std::popcount(bits);
}

// out = trunc_to_int(x) * factor in 32-bit wrapping arithmetic.
[[gnu::always_inline]] inline void trunc_times_lanes(const Floats8& x, int factor, Ints8& out) {
    trunc_lanes(x, out);
    out = reinterpret_cast<Ints8>(reinterpret_cast<Words8>(out) * static_cast<std::uint32_t>(factor));
}

// The fast twin of draw_textured_row_plain: eight rows of one triangle side by side,
// row first_row + k in lane k, each lane computing what draw_textured_row_plain
// computes for its row, in the same float operations, and handing its spans
// to the batches.
RETRACE_CPU_CLONES void draw_textured_row_fast(const PerspectiveSetup& s, int first_row, const PerspectiveRows& ends,
                                  unsigned drawn_rows, const Texture& tex, RowBatches& batches) {
    Floats8 xl, xr, uw, vw, w;
    std::memcpy(&xl, ends.xl, sizeof xl);
    std::memcpy(&xr, ends.xr, sizeof xr);
    std::memcpy(&uw, ends.uwl, sizeof uw);
    std::memcpy(&vw, ends.vwl, sizeof vw);
    std::memcpy(&w, ends.wl, sizeof w);
    const Ints8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const Ints8 r = first_row + lane;
    const Masks8 row_drawn = ((Ints8{} + static_cast<int>(drawn_rows)) >> lane & 1) != 0;
    Ints8 n, left;
    trunc_lanes(xr - xl, n);
    trunc_lanes(xl, left);
    // Lanes with nothing to draw get n = 0 and p = 0, so that the stepping of
    // the drawn lanes cannot overflow in them; p in unsigned lanes, since the
    // left end of an undrawn row may be any int.
    const Masks8 has_pixels = row_drawn & (n + 1 > 0);
    n = has_pixels ? n + 1 : Ints8{};
    const auto start = reinterpret_cast<Ints8>(reinterpret_cast<Words8>(r) * kFrameWidth + reinterpret_cast<Words8>(left));
    Ints8 p = has_pixels ? start : Ints8{};
    Floats8 u = uw * (1.0f / w), v = vw * (1.0f / w);
    // The spans' first texels, in 8.8. (A lambda is built for the baseline
    // alone unless it is inlined.)
    const auto texel_starts = [&](Ints8& uf, Ints8& vf) __attribute__((always_inline)) {
        trunc_times_lanes(u, 256, uf);
        trunc_times_lanes(v, 256, vf);
    };
    for (Masks8 full = n >= kSpanPixels; any_lane(full); full = n >= kSpanPixels) {
        const Floats8 we = w + 16.0f * s.d_w, uwe = uw + 16.0f * s.d_uw, vwe = vw + 16.0f * s.d_vw;
        const Floats8 ue = uwe * (1.0f / we), ve = vwe * (1.0f / we);
        Ints8 duf, dvf;
        trunc_times_lanes(ue - u, 16, duf);
        trunc_times_lanes(ve - v, 16, dvf);
        Ints8 uf, vf;
        texel_starts(uf, vf);
        add_spans(batches.whole, draw_whole_batch, full, p, Ints8{} + kSpanPixels, uf, vf, duf, dvf, w,
                  (we - w) * 0.0625f, tex);
        p = full ? p + kSpanPixels : p;
        n = full ? n - kSpanPixels : n;
        uw = full ? uwe : uw, vw = full ? vwe : vw, w = full ? we : w, u = full ? ue : u, v = full ? ve : v;
    }
    const Masks8 tail = n > 0;
    if (!any_lane(tail)) return;
    const Floats8 m = __builtin_convertvector(n, Floats8);
    const Floats8 wm = w + m * s.d_w, uwm = uw + m * s.d_uw, vwm = vw + m * s.d_vw;
    const Floats8 um = uwm * (1.0f / wm), vm = vwm * (1.0f / wm);
    Ints8 duf, dvf;
    trunc_lanes(256.0f * ((um - u) / m), duf);
    trunc_lanes(256.0f * ((vm - v) / m), dvf);
    const Floats8 dwp = (wm - w) / m;
    Ints8 uf, vf;
    texel_starts(uf, vf);
    const Masks8 short_tail = tail & (n <= kLanes);
    if (any_lane(short_tail))
        add_spans(batches.short_last, draw_short_batch, short_tail, p, n, uf, vf, duf, dvf, w, dwp, tex);
    const Masks8 long_tail = tail & ~short_tail;
    if (any_lane(long_tail))
        add_spans(batches.long_last, draw_long_batch, long_tail, p, n, uf, vf, duf, dvf, w, dwp, tex);
}

// Whether the sorted g_tri lies wholly beside the screen, so that
// perspective_row_plain would take none of its rows. The rows drawn run from
// trunc(y0) + 1 (row 0 for y0 < 0) to trunc(y2); when the bottom corner is at
// row 0 or below it (y2 >= 0), every one of them lies between the top and
// bottom corners, and each row end is a point a + (b - a) * t of an edge with
// t in 0..1 (rounding keeps t there), or is not a number and draws nothing.
// For corners more than a pixel left of the screen, or right of it, and
// under 2^20 from it, the two roundings inside that sum move it by less than
// 0.13 of a pixel beyond the corners (and rounding the sum is monotonic), so
// both ends of every row stay on the same side.
// A bottom corner between -1 and 0 still draws row 0 (trunc(y2) = 0), which
// lies below it: its ends are the edges extended past their corners and may
// reach the screen, so such a triangle goes through the row rule.
bool beside_screen() {
    constexpr float kFar = 1048576.0f;
    if (!(g_tri[2].y >= 0.0f)) return false;
    const auto every_corner = [](auto holds) { return holds(g_tri[0].x) && holds(g_tri[1].x) && holds(g_tri[2].x); };
    return every_corner([](float x) { return x < -1.0f && x > -kFar; }) ||
           every_corner([](float x) { return x > 320.0f && x < kFar; });
}

}  // namespace

// The fast twin of fill_textured_triangle_plain: rows eight at a time, and
// no rows at all for a triangle beside the screen.
void fill_textured_triangle_fast(const std::uint32_t* texels, int width, int height) {
    const Texture tex = texture_of(texels, width, height);
    PerspectiveSetup setup;
    if (!set_up_textured(&setup) || beside_screen()) return;
    RowBatches batches;
    const float last = std::min(static_cast<float>(trunc_to_int(g_tri[2].y)), 199.0f);
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last; r += kLanes) {
        PerspectiveRows ends;
        const unsigned drawn = perspective_row_fast(setup, r, last, 319.0f, &ends);
        if (drawn != 0) draw_textured_row_fast(setup, trunc_to_int(r), ends, drawn, tex, batches);
    }
    draw_whole_batch(batches.whole, tex);
    draw_long_batch(batches.long_last, tex);
    draw_short_batch(batches.short_last, tex);
}

void fill_textured_triangle(const std::uint32_t* texels, int width, int height) {
    if constexpr (kPlainForms)
        fill_textured_triangle_plain(texels, width, height);
    else
        fill_textured_triangle_fast(texels, width, height);
}

void draw_textured_triangle(const std::uint32_t* texels, int width, int height) {
    fill_in_front([&] { fill_textured_triangle(texels, width, height); });
}
