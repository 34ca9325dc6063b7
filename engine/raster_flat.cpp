// Rasterizer B: triangles of one colour, darkened by how squarely they face the
// viewer, into g_frame, depth-tested against g_zbuffer. Coverage: rows
// trunc(y0) + 1 to trunc(y2), never row 0; in a row, columns trunc(left end) to
// trunc(right end) - 1, so column 319 is never drawn either.

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "engine/engine.h"
#include "image/image.h"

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

void draw_flat_row(const FlatSetup& s, float r) {
    const TriVertex* t = g_tri;
    const float from_top = r - t[0].y;
    int xa = trunc_to_int(t[0].x + from_top * (t[2].x - t[0].x) / (t[2].y - t[0].y));
    float wa = s.w[0] + (s.w[2] - s.w[0]) * from_top / (t[2].y - t[0].y);
    int xb;
    float wb;
    if (r < t[1].y) {
        xb = trunc_to_int(t[0].x + from_top * (t[1].x - t[0].x) / (t[1].y - t[0].y));
        wb = s.w[0] + (s.w[1] - s.w[0]) * from_top / (t[1].y - t[0].y);
    } else if (r == t[1].y) {
        xb = trunc_to_int(t[1].x);
        wb = s.w[1];
    } else {
        const float from_middle = r - t[1].y;
        xb = trunc_to_int(t[1].x + from_middle * (t[2].x - t[1].x) / (t[2].y - t[1].y));
        wb = s.w[1] + (s.w[2] - s.w[1]) * from_middle / (t[2].y - t[1].y);
    }
    // Equal ends start from the long edge's depth.
    const int xl = std::min(xa, xb), xr = std::max(xa, xb);
    float w = xb < xa ? wb : wa;
    if ((xl < 0 && xr < 0) || (xl > 319 && xr > 319)) return;
    int c = xl;
    if (c < 0) {
        // Negated as a float: an end that was not a number is INT_MIN here.
        w = w + -static_cast<float>(c) * s.d_w;
        c = 0;
    }
    // The truncated left end is not corrected for: w at column c is w of the end.
    const int end = std::min(xr, 319);
    const int row_start = trunc_to_int(r) * kFrameWidth;
    for (; c < end; ++c) {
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

void fill_flat_triangle(int blue, int green, int red, int new_shade) {
    project_triangle();
    const TriVertex* t = g_tri;
    // The normal of the projected triangle (screen x, y with camera z).
    const Vec3 n = {(t[0].y - t[1].y) * (t[0].z - t[2].z) - (t[0].z - t[1].z) * (t[0].y - t[2].y),
                    (t[0].z - t[1].z) * (t[0].x - t[2].x) - (t[0].x - t[1].x) * (t[0].z - t[2].z),
                    (t[0].x - t[1].x) * (t[0].y - t[2].y) - (t[0].y - t[1].y) * (t[0].x - t[2].x)};
    const float nz = n.z / vec3_length(n);
    if (nz < 0.0f) return;
    // The second half of a quad takes the first half's shade, so both match.
    if (new_shade != 0) g_face_shade = nz;
    const float shade = g_face_shade;
    FlatSetup s;
    s.colour = shaded(blue, shade) | shaded(green, shade) << 8 | shaded(red, shade) << 16;
    sort_triangle_y();
    for (int k = 0; k < 3; ++k) s.w[k] = 1.0f / (t[k].z + g_view_dist);
    if (t[2].y == t[0].y) return;
    const float f = (t[1].y - t[0].y) / (t[2].y - t[0].y);
    const float xm = t[0].x + (t[2].x - t[0].x) * f;
    const float wm = s.w[0] + (s.w[2] - s.w[0]) * f;
    s.d_w = (wm - s.w[1]) / (xm - t[1].x);
    const auto last = static_cast<float>(trunc_to_int(t[2].y));
    for (float r = first_fill_row(t[0].y, 1.0f); r <= last; r += 1.0f) {
        if (r > 199.0f) break;
        draw_flat_row(s, r);
    }
}

void draw_flat_triangle(int blue, int green, int red, int new_shade) {
    TriVertex parts[2][3];
    const int count = clip_near_plane(parts);
    for (int i = 0; i < count; ++i) {
        std::copy(parts[i], parts[i] + 3, g_tri);
        fill_flat_triangle(blue, green, red, new_shade);
    }
}
