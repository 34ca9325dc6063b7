// Rasterizer B: triangles of one colour, darkened by how squarely they face the
// viewer, into g_frame, depth-tested against g_zbuffer. Coverage: rows
// trunc(y0) + 1 to trunc(y2), never row 0; in a row, columns trunc(left end) to
// trunc(right end) - 1, so column 319 is never drawn either.
//
// The rule is written out plainly first (take_shade_plain, draw_flat_row_plain,
// fill_projected_flat_triangle_plain); its fast twin below sets up eight rows
// at a time, one to a vector lane, and runs their depth chains side by side.

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "engine/transform_internal.h"
#include "simd/lanes.h"
#include "image/image.h"
#include "simd/cpu_clones.h"

float g_face_shade = 0.0f;

namespace {

// trunc(byte * shade), its low byte: a shade that is not a number (a triangle
// with no normal) gives 0, as the x86 conversion's INT_MIN does.
std::uint32_t shaded(int channel, float shade) {
    return static_cast<std::uint8_t>(trunc_to_int(static_cast<float>(channel & 0xFF) * shade));
}

struct FlatSetup {
    float w[3];  // 1/(z + D) per sorted corner
    float d_w;   // change of w per column
    std::uint32_t colour;
};

// Rows end at column 319 (which is never drawn), and ends right of it lie
// beside the screen.
constexpr int kRightEdge = 319;

// (a - b) x (a - c) of the projected corners: screen x, y with camera z.
Vec3 normal_of(const Vec3& a, const Vec3& b, const Vec3& c) {
    return {(a.y - b.y) * (a.z - c.z) - (a.z - b.z) * (a.y - c.y),
            (a.z - b.z) * (a.x - c.x) - (a.x - b.x) * (a.z - c.z),
            (a.x - b.x) * (a.y - c.y) - (a.y - b.y) * (a.x - c.x)};
}

// What both forms do after the shade, on the projected g_tri: the colour
// darkened by g_face_shade, sort_triangle_y, the corners' w and the change of
// w per column, from the long edge at the middle corner's row. False for a
// triangle without height.
inline bool set_up_rows(int blue, int green, int red, FlatSetup* s) {
    const TriVertex* t = g_tri;
    const float shade = g_face_shade;
    s->colour = shaded(blue, shade) | shaded(green, shade) << 8 | shaded(red, shade) << 16;
    sort_triangle_y();
    for (int k = 0; k < 3; ++k) s->w[k] = 1.0f / (t[k].z + g_view_dist);
    if (t[2].y == t[0].y) return false;
    const float f = (t[1].y - t[0].y) / (t[2].y - t[0].y);
    const float xm = t[0].x + (t[2].x - t[0].x) * f;
    const float wm = s->w[0] + (s->w[2] - s->w[0]) * f;
    s->d_w = (wm - s->w[1]) / (xm - t[1].x);
    return true;
}

// ---- the plain rule ----------------------------------------------------------

// The normal of the projected g_tri divided by its length: a triangle whose
// nz is negative faces away and is dropped (false); nz = 0 is drawn. With
// new_shade (its low byte, as the colours count) nz becomes g_face_shade;
// without, the second half of a quad keeps the first half's shade.
bool take_shade_plain(int new_shade) {
    const TriVertex* t = g_tri;
    const Vec3 n = normal_of({t[0].x, t[0].y, t[0].z}, {t[1].x, t[1].y, t[1].z}, {t[2].x, t[2].y, t[2].z});
    const float nz = n.z / vec3_length(n);
    if (nz < 0.0f) return false;
    if ((new_shade & 0xFF) != 0) g_face_shade = nz;
    return true;
}

// Where row r meets the edge from corner a to corner b of the sorted g_tri:
// the column, truncated, and the depth.
struct RowEnd {
    int x;
    float w;
};
RowEnd on_edge(const FlatSetup& s, int a, int b, float r) {
    const TriVertex* t = g_tri;
    return {trunc_to_int(t[a].x + (r - t[a].y) * (t[b].x - t[a].x) / (t[b].y - t[a].y)),
            s.w[a] + (s.w[b] - s.w[a]) * (r - t[a].y) / (t[b].y - t[a].y)};
}

// Row r, a whole number from 1 to 199. One end lies on the long edge, from
// corner 0 to 2; the other on the short edge, from 0 to 1 above the middle
// corner's row and from 1 to 2 below it, and is the middle corner itself in
// a row exactly at its y. The left end is the lesser column, and the depth
// starts at its w (the long edge's where the columns are equal), not
// corrected for the truncation. A row with both ends left of column 0 or
// both right of 319 is not drawn; a left end before column 0 starts at
// column 0 with w + -left * d_w (negated as a float: an end that was not a
// number is INT_MIN here). Columns up to the right end, or to 319, less one.
// Each pixel not behind what the depth buffer holds (a NaN there or in w
// draws) takes the depth and the colour, its fourth byte unchanged; w steps
// by d_w after every column.
void draw_flat_row_plain(const FlatSetup& s, float r) {
    const TriVertex* t = g_tri;
    const RowEnd long_end = on_edge(s, 0, 2, r);
    const RowEnd short_end = r < t[1].y    ? on_edge(s, 0, 1, r)
                             : r == t[1].y ? RowEnd{trunc_to_int(t[1].x), s.w[1]}
                                           : on_edge(s, 1, 2, r);
    const RowEnd left = short_end.x < long_end.x ? short_end : long_end;
    const int right = std::max(long_end.x, short_end.x);
    if ((left.x < 0 && right < 0) || (left.x > kRightEdge && right > kRightEdge)) return;
    int c = left.x;
    float w = left.w;
    if (c < 0) {
        w = w + -static_cast<float>(c) * s.d_w;
        c = 0;
    }
    const int row_start = trunc_to_int(r) * kFrameWidth;
    for (; c < std::min(right, kRightEdge); ++c) {
        const int p = row_start + c;
        assert(p >= kFrameWidth && p < kFramePixels);
        if (!(g_zbuffer[p] > w)) {
            g_zbuffer[p] = w;
            g_frame.pixels[p] = (g_frame.pixels[p] & 0xFF000000u) | s.colour;
        }
        w += s.d_w;
    }
}

}  // namespace

// Rows trunc(y0) + 1 (row 1 when y0 < 0) to trunc(y2), one after another,
// none past row 199.
void fill_projected_flat_triangle_plain(int blue, int green, int red, int new_shade) {
    if (!take_shade_plain(new_shade)) return;
    FlatSetup s;
    if (!set_up_rows(blue, green, red, &s)) return;
    const auto last = static_cast<float>(trunc_to_int(g_tri[2].y));
    for (float r = first_fill_row(g_tri[0].y, 1.0f); r <= last && r <= 199.0f; r += 1.0f) draw_flat_row_plain(s, r);
}

namespace {

// ---- the fast twin -----------------------------------------------------------

// draw_flat_row_plain's pixel, for the eight pixels from p, a column that is a
// multiple of eight, at depths w, where the lanes whose step of the row
// (step, counted from the row's block start) lies in first..last belong to
// the row; the other lanes, like those behind the depth buffer, write back
// what they read. Rows start at multiples of eight, so the eight pixels never
// leave the row, and a later triangle's read of them finds this write whole in
// the store queue.
[[gnu::always_inline]] inline void draw_pixels(int p, const Ints8& step, int first, int last, const Floats8& w,
                                               const Words8& colour) {
    assert(p >= kFrameWidth && p + kLanes <= kFramePixels && p % kLanes == 0);
    Floats8 z;
    Words8 pixels;
    std::memcpy(&z, g_zbuffer + p, sizeof z);
    std::memcpy(&pixels, g_frame.pixels + p, sizeof pixels);
    const Masks8 keep = (z > w) | (first > step) | (step > last);
    z = keep ? z : w;
    pixels = keep ? pixels : (pixels & 0xFF000000u) | colour;
    std::memcpy(g_zbuffer + p, &z, sizeof z);
    std::memcpy(g_frame.pixels + p, &pixels, sizeof pixels);
}
static_assert(kFrameWidth % kLanes == 0);

// The fast twin of draw_flat_row_plain: rows first_row .. first_row + count - 1
// (count 1..8), row k in lane k with the same float operations; each branch
// of the short edge is worked out for all lanes where any row takes it, and
// chosen from. Each row is drawn in blocks of eight columns from the multiple
// of eight at or before its first column; each lane's depth chain is stepped
// as the plain rule steps it from the row's first column on, eight steps of
// the eight rows at a time, which are then turned into one block of each row.
// The rows' pixels never overlap, so the order in which they are drawn does
// not change the picture.
RETRACE_CPU_CLONES void draw_flat_row_fast(const FlatSetup& s, float first_row, int count) {
    const TriVertex* t = g_tri;
    const Ints8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    // Whole rows, exact in float.
    const Floats8 r = first_row + __builtin_convertvector(lane, Floats8);
    const Floats8 from_top = r - t[0].y;
    const Floats8 from_middle = r - t[1].y;
    Ints8 xa;
    trunc_lanes(t[0].x + from_top * (t[2].x - t[0].x) / (t[2].y - t[0].y), xa);
    const Floats8 wa = s.w[0] + (s.w[2] - s.w[0]) * from_top / (t[2].y - t[0].y);
    // The short edge's branches, each worked out only where a row takes it.
    const Masks8 row = lane < count;
    const Masks8 upper = r < t[1].y, middle = r == t[1].y, lower = ~(upper | middle);
    Ints8 xb = Ints8{} + trunc_to_int(t[1].x);
    Floats8 wb = Floats8{} + s.w[1];
    if (any_lane(row & upper)) {
        Ints8 x;
        trunc_lanes(t[0].x + from_top * (t[1].x - t[0].x) / (t[1].y - t[0].y), x);
        xb = upper ? x : xb;
        wb = upper ? s.w[0] + (s.w[1] - s.w[0]) * from_top / (t[1].y - t[0].y) : wb;
    }
    if (any_lane(row & lower)) {
        Ints8 x;
        trunc_lanes(t[1].x + from_middle * (t[2].x - t[1].x) / (t[2].y - t[1].y), x);
        xb = lower ? x : xb;
        wb = lower ? s.w[1] + (s.w[2] - s.w[1]) * from_middle / (t[2].y - t[1].y) : wb;
    }

    const Masks8 short_left = xb < xa;
    const Ints8 xl = short_left ? xb : xa, xr = short_left ? xa : xb;
    Floats8 w = short_left ? wb : wa;
    const Masks8 cut = xl < 0;
    w = cut ? w + -__builtin_convertvector(xl, Floats8) * s.d_w : w;
    Ints8 first = cut ? Ints8{} : xl;
    Ints8 end = xr < kRightEdge ? xr : kRightEdge;
    // Rows that draw something get 0 <= first < end <= 319; the others none.
    const Masks8 drawn = row & ~((xr < 0) | (xl > kRightEdge)) & (first < end);
    first &= drawn;
    end &= drawn;
    const Ints8 skipped = first & (kLanes - 1);  // columns of the first block before the row
    const Ints8 block = first - skipped;
    const Ints8 steps = end - block;
    const Ints8 start = __builtin_convertvector(r, Ints8) * kFrameWidth + block;

    const int longest = max_lane(steps);
    const Ints8 last = steps - 1;
    const Floats8 d_w = Floats8{} + s.d_w;
    const Words8 colour = Words8{} + s.colour;
    if (longest <= 0) return;
    // The first block holds each row's chain until the row's first column.
    Floats8 chain[kLanes], depths[kLanes];
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) {
        chain[j] = w;
        const Floats8 next = w + d_w;
        w = j >= skipped ? next : w;
    }
    for (int i = 0;;) {
        transpose(chain, depths);
        const Ints8 step = lane + i;
        for (int k = 0; k < count; ++k)
            if (i < steps[k]) draw_pixels(start[k] + i, step, skipped[k], last[k], depths[k], colour);
        i += kLanes;
        if (i >= longest) return;
#pragma GCC unroll 8
        for (Floats8& link : chain) {
            link = w;
            w += d_w;
        }
    }
}

// A corner of g_tri as the projection leaves it, read as it was written: x
// and y in one 8-byte load, z in a 4-byte load of its own, which the compiler
// may not widen to take in u as well. A load that straddles two stores cannot
// take its value from the store queue and waits until both have reached the
// cache; right after the projection, that wait is most of a small triangle's
// set-up.
Vec3 projected_corner(const TriVertex& corner) {
    Floats2 xy;
    std::memcpy(&xy, &corner.x, sizeof xy);
    float z;
    __atomic_load(&corner.z, &z, __ATOMIC_RELAXED);
    return {xy[0], xy[1], z};
}

constexpr float kLeastDroppedNz = 1.0f / 1048576.0f;  // 2^-20

// The fast twin of take_shade_plain, with the same outcome: it drops most
// triangles that face away before taking a length, and takes none for a
// triangle that keeps the shade it is given and faces the viewer.
bool take_shade_fast(int new_shade) {
    const bool asks_for_shade = (new_shade & 0xFF) != 0;
    const TriVertex* t = g_tri;
    const Vec3 n = normal_of(projected_corner(t[0]), projected_corner(t[1]), projected_corner(t[2]));
    // A clearly negative n.z with a finite length gives a negative nz (the
    // length lies between 2^-20 and 2^64, so the quotient is a normal float):
    // such a triangle is dropped before its length is taken.
    const float squares = n.x * n.x + n.y * n.y + n.z * n.z;
    if (n.z < -kLeastDroppedNz && squares <= FLT_MAX) return false;
    // A length is a root: at least 0, +inf or not a number, so nz is negative
    // only where n.z is; a triangle that keeps the shade it is given needs no
    // more of nz than that.
    if (asks_for_shade || n.z < 0.0f) {
        const float nz = n.z / vec3_length(n);
        if (nz < 0.0f) return false;
        // The second half of a quad takes the first half's shade, so both match.
        if (asks_for_shade) g_face_shade = nz;
    }
    return true;
}

}  // namespace

// The fast twin of fill_projected_flat_triangle_plain: rows eight at a time.
void fill_projected_flat_triangle_fast(int blue, int green, int red, int new_shade) {
    if (!take_shade_fast(new_shade)) return;
    FlatSetup s;
    if (!set_up_rows(blue, green, red, &s)) return;
    const float last = std::min(static_cast<float>(trunc_to_int(g_tri[2].y)), 199.0f);
    for (float r = first_fill_row(g_tri[0].y, 1.0f); r <= last; r += kLanes)
        draw_flat_row_fast(s, r, std::min(kLanes, static_cast<int>(last - r) + 1));
}

void fill_projected_flat_triangle(int blue, int green, int red, int new_shade) {
    if constexpr (kPlainForms)
        fill_projected_flat_triangle_plain(blue, green, red, new_shade);
    else
        fill_projected_flat_triangle_fast(blue, green, red, new_shade);
}

void fill_flat_triangle(int blue, int green, int red, int new_shade) {
    project_triangle();
    fill_projected_flat_triangle(blue, green, red, new_shade);
}

void take_flat_triangle_shade(int new_shade) { take_shade_fast(new_shade); }

// A triangle's rows run from trunc(y0) + 1, row 1 at the least, to trunc(y2),
// row 199 at the most: none for corners all above 1 or all at 199 or below.
bool flat_rows_miss_screen(const Vec3* projected, int count) {
    bool above = true, below = true;
    for (int i = 0; i < count; ++i) {
        above = above && projected[i].y < 1.0f;
        below = below && projected[i].y >= 199.0f;
    }
    return above || below;
}

void draw_flat_triangle(int blue, int green, int red, int new_shade) {
    fill_in_front([&] { fill_flat_triangle(blue, green, red, new_shade); });
}
