// What the rasterizers share between taking g_tri and their own coverage rule:
// the near-plane clip (all three), the first row of a fill (all three), and the
// perspective set-up with the ends of each row (textured A and cell-grid C),
// one row at a time or eight side by side.

#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "simd/lanes.h"
#include "simd/cpu_clones.h"

// The point where the edge from p (in front) to q (behind) meets the plane
// z = near; z is set to near exactly so that w = 1/(z + D) comes out as 1.
static TriVertex cut(const TriVertex& p, const TriVertex& q, float near) {
    const float t = (near - p.z) / (q.z - p.z);
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, near, p.u + (q.u - p.u) * t,
            p.v + (q.v - p.v) * t};
}

static void put(TriVertex* out, const TriVertex& a, const TriVertex& b, const TriVertex& c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

// A corner whose z is not a number counts as in front: its NaN then reaches
// the fill, whose conversions turn it into a row or span that is skipped.
bool wholly_in_front() {
    const float near = 1.0f - g_view_dist;
    return !(g_tri[0].z < near) && !(g_tri[1].z < near) && !(g_tri[2].z < near);
}

int clip_near_plane(TriVertex out[2][3]) {
    const float near = 1.0f - g_view_dist;
    const TriVertex s0 = g_tri[0], s1 = g_tri[1], s2 = g_tri[2];
    const bool behind0 = s0.z < near, behind1 = s1.z < near, behind2 = s2.z < near;
    const int behind = behind0 + behind1 + behind2;
    if (behind == 3) return 0;
    if (behind == 0) {
        put(out[0], s0, s1, s2);
        return 1;
    }
    if (behind == 2) {
        if (!behind0) put(out[0], s0, cut(s0, s1, near), cut(s0, s2, near));
        if (!behind1) put(out[0], cut(s1, s0, near), s1, cut(s1, s2, near));
        if (!behind2) put(out[0], cut(s2, s0, near), cut(s2, s1, near), s2);
        return 1;
    }
    // One corner behind: two triangles sharing the diagonal from the first cut
    // point, both in the incoming winding.
    if (behind0) {
        const TriVertex a = cut(s1, s0, near), b = cut(s2, s0, near);
        put(out[0], a, s1, s2);
        put(out[1], a, s2, b);
    } else if (behind1) {
        const TriVertex a = cut(s0, s1, near), b = cut(s2, s1, near);
        put(out[0], s0, a, s2);
        put(out[1], s2, a, b);
    } else {
        const TriVertex a = cut(s0, s2, near), b = cut(s1, s2, near);
        put(out[0], s0, s1, a);
        put(out[1], s1, b, a);
    }
    return 2;
}

// trunc(y0) is INT_MIN only for a y0 that is not a number or beyond the int
// range; +1 of it would start the row loop two billion rows above the buffer.
float first_fill_row(float y0, float top_row) {
    if (y0 < 0.0f) return top_row;
    const int whole = trunc_to_int(y0);
    if (whole == INT_MIN) return INFINITY;
    return static_cast<float>(whole + 1);
}

namespace {

// A point on an edge: its column and the three screen-linear values.
struct EdgePoint {
    float x, uw, vw, w;
};

EdgePoint corner(const PerspectiveSetup& s, int k) {
    return {g_tri[k].x, s.uw[k], s.vw[k], s.w[k]};
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Inlined, so that set_up_perspective, run for every triangle, does not call it.
[[gnu::always_inline]] inline EdgePoint between(const EdgePoint& a, const EdgePoint& b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.uw, b.uw, t), lerp(a.vw, b.vw, t), lerp(a.w, b.w, t)};
}

}  // namespace

bool set_up_perspective(PerspectiveSetup* s) {
    const TriVertex* t = g_tri;
    // Twice the signed area; rows grow downwards, so clockwise is positive.
    const float area =
        (t[0].x - t[1].x) * (t[0].y - t[2].y) - (t[0].y - t[1].y) * (t[0].x - t[2].x);
    if (area < 0.0f) return false;
    sort_triangle_y();
    const float d = g_view_dist;
    for (int k = 0; k < 3; ++k) {
        s->w[k] = 1.0f / (t[k].z + d);
        s->uw[k] = t[k].u * s->w[k];
        s->vw[k] = t[k].v * s->w[k];
    }
    if (t[2].y == t[0].y) return false;
    // The long edge at the middle corner's row; the triangle's width there
    // gives the gradients. A zero-area triangle divides by zero here and
    // draws at most a thin line of infinite or undefined values, which the
    // conversions and clipping keep inside the buffers.
    const float f = (t[1].y - t[0].y) / (t[2].y - t[0].y);
    const EdgePoint middle = between(corner(*s, 0), corner(*s, 2), f);
    const float width = middle.x - t[1].x;
    s->d_uw = (middle.uw - s->uw[1]) / width;
    s->d_vw = (middle.vw - s->vw[1]) / width;
    s->d_w = (middle.w - s->w[1]) / width;
    return true;
}

// The ends of row r, the plain rule. Edges are interpolated anew from the
// corners in every row, not stepped.
bool perspective_row_plain(const PerspectiveSetup& s, float r, float right_edge, PerspectiveRow* row) {
    const TriVertex* t = g_tri;
    // The long edge runs from corner 0 to 2.
    const EdgePoint on_long = between(corner(s, 0), corner(s, 2), (r - t[0].y) / (t[2].y - t[0].y));
    // The short edge runs from corner 0 to 1 above the middle corner's row and
    // from 1 to 2 below it; in that corner's whole row, and wherever corners 1
    // and 2 share a whole row, it is the middle corner itself.
    EdgePoint on_short;
    if (r < t[1].y)
        on_short = between(corner(s, 0), corner(s, 1), (r - t[0].y) / (t[1].y - t[0].y));
    else if (trunc_to_int(t[2].y) == trunc_to_int(t[1].y) || trunc_to_int(r) == trunc_to_int(t[1].y))
        on_short = corner(s, 1);
    else
        on_short = between(corner(s, 1), corner(s, 2), (r - t[1].y) / (t[2].y - t[1].y));
    // The whole columns decide the left end: equal ones make it the long edge's.
    const bool short_left = trunc_to_int(on_short.x) < trunc_to_int(on_long.x);
    EdgePoint left = short_left ? on_short : on_long;
    float xr = short_left ? on_long.x : on_short.x;
    if ((left.x < 0.0f && xr < 0.0f) || (left.x > right_edge && xr > right_edge)) return false;
    // A left end before column 0 moves to it, its values advanced by -x
    // columns' worth of their gradients.
    if (left.x < 0.0f) {
        const float past = -left.x;
        left = {0.0f, left.uw + past * s.d_uw, left.vw + past * s.d_vw, left.w + past * s.d_w};
    }
    if (xr > right_edge) xr = right_edge;
    *row = {left.x, left.uw, left.vw, left.w, xr};
    return true;
}

// The fast twin of perspective_row_plain: eight rows side by side, lane k holding
// row first_row + k. Each lane takes perspective_row_plain's branches as
// selections between the same float operations on the same operands.
RETRACE_CPU_CLONES unsigned perspective_row_fast(const PerspectiveSetup& s, float first_row, float last_row,
                                             float right_edge, PerspectiveRows* rows) {
    const TriVertex* t = g_tri;
    const Floats8 r = first_row + Floats8{0, 1, 2, 3, 4, 5, 6, 7};
    const Floats8 t_long = (r - t[0].y) / (t[2].y - t[0].y);

    // The short edge: corner 0 to 1 above the middle corner's row, 1 to 2
    // below it, or the middle corner itself.
    const Masks8 upper = r < t[1].y;
    Ints8 whole_r;
    trunc_lanes(r, whole_r);
    const Masks8 lower = trunc_to_int(t[2].y) != trunc_to_int(t[1].y)
                             ? ~upper & (whole_r != trunc_to_int(t[1].y))
                             : Masks8{};
    const Masks8 on_corner = ~(upper | lower);
    // (Lambdas hand their vectors out through references, as functions do.)
    const auto short_from = [&](float above, float below, Floats8& out) {
        out = upper ? Floats8{} + above : Floats8{} + below;
    };
    Floats8 y_from, y_to;
    short_from(t[0].y, t[1].y, y_from);
    short_from(t[1].y, t[2].y, y_to);
    const Floats8 t_short = (r - y_from) / (y_to - y_from);
    // A value at the row's point on either edge, from its value at the corners.
    const auto on_short = [&](const float (&v)[3], Floats8& out) {
        Floats8 from, to;
        short_from(v[0], v[1], from);
        short_from(v[1], v[2], to);
        out = on_corner ? Floats8{} + v[1] : from + (to - from) * t_short;
    };
    const auto on_long = [&](const float (&v)[3], Floats8& out) { out = v[0] + (v[2] - v[0]) * t_long; };

    const float corner_x[3] = {t[0].x, t[1].x, t[2].x};
    Floats8 x_short, x_long;
    on_short(corner_x, x_short);
    on_long(corner_x, x_long);
    Ints8 whole_short, whole_long;
    trunc_lanes(x_short, whole_short);
    trunc_lanes(x_long, whole_long);
    const Masks8 short_left = whole_short < whole_long;
    Floats8 xl = short_left ? x_short : x_long;
    Floats8 xr = short_left ? x_long : x_short;
    const Masks8 beside = ((xl < 0.0f) & (xr < 0.0f)) | ((xl > right_edge) & (xr > right_edge));
    const Masks8 drawn = (r <= last_row) & ~beside;

    const auto left_end = [&](const float (&v)[3], Floats8& out) {
        Floats8 on_short_edge, on_long_edge;
        on_short(v, on_short_edge);
        on_long(v, on_long_edge);
        out = short_left ? on_short_edge : on_long_edge;
    };
    Floats8 uw, vw, w;
    left_end(s.uw, uw);
    left_end(s.vw, vw);
    left_end(s.w, w);
    const Masks8 cut = xl < 0.0f;
    const Floats8 past = -xl;
    uw = cut ? uw + past * s.d_uw : uw;
    vw = cut ? vw + past * s.d_vw : vw;
    w = cut ? w + past * s.d_w : w;
    xl = cut ? Floats8{} : xl;
    xr = xr > right_edge ? Floats8{} + right_edge : xr;

    std::memcpy(rows->xl, &xl, sizeof xl);
    std::memcpy(rows->uwl, &uw, sizeof uw);
    std::memcpy(rows->vwl, &vw, sizeof vw);
    std::memcpy(rows->wl, &w, sizeof w);
    std::memcpy(rows->xr, &xr, sizeof xr);
    unsigned bits = 0;
    for (int k = 0; k < kLanes; ++k) bits |= drawn[k] ? 1u << k : 0u;
    return bits;
}
