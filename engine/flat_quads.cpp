// Solids of flat-shaded quads through rasterizer B (scene 8's cubes). The
// plain form draws every quad as its two triangles through draw_flat_triangle,
// and so does the fast one for a solid that reaches behind the near plane;
// for a solid wholly in front of it, the fast form projects the corners once,
// not once for each of their triangles, and one whose corners all lie where B
// draws no row only leaves the shade its last quad asked for.

#include <cassert>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "simd/cpu_clones.h"

namespace {

Vec3 g_projected[kMeshCapacity];  // the corners as project_triangle leaves them

bool all_in_front(const Vec3* corners, int count) {
    const float near = 1.0f - g_view_dist;  // as the clip's test: a z that is not a number is in front
    for (int i = 0; i < count; ++i)
        if (corners[i].z < near) return false;
    return true;
}

// The corners through project_triangle three at a time, the last three
// padded with the last corner: the same bits it gives each triangle's corners.
void project_corners(const Vec3* corners, int count) {
    for (int first = 0; first < count; first += 3) {
        int slots[3];
        for (int k = 0; k < 3; ++k) slots[k] = first + k < count ? first + k : count - 1;
        for (int k = 0; k < 3; ++k) {
            const Vec3& v = corners[slots[k]];
            g_tri[k] = {v.x, v.y, v.z, 0.0f, 0.0f};
        }
        project_triangle();
        for (int k = 0; k < 3; ++k) g_projected[slots[k]] = {g_tri[k].x, g_tri[k].y, g_tri[k].z};
    }
}

// For a triangle that draws no pixel: only the shade it leaves to the next.
void take_shade_only(int, int, int, int new_shade) { take_flat_triangle_shade(new_shade); }

void set_tri_corner(const Vec3* corners, int slot, int corner) {
    const Vec3& v = corners[corner];
    g_tri[slot].x = v.x;
    g_tri[slot].y = v.y;
    g_tri[slot].z = v.z;
}

void draw_quads(const Vec3* corners, const FlatQuad* quads, int quad_count, int blue, int green, int red,
                void (*draw)(int, int, int, int)) {
    for (int i = 0; i < quad_count; ++i) {
        const FlatQuad& q = quads[i];
        set_tri_corner(corners, 0, q.c);
        set_tri_corner(corners, 1, q.b);
        set_tri_corner(corners, 2, q.a);
        draw(blue, green, red, 1);
        set_tri_corner(corners, 0, q.a);
        set_tri_corner(corners, 1, q.d);
        set_tri_corner(corners, 2, q.c);
        draw(blue, green, red, 0);
    }
}

}  // namespace

void draw_flat_quads(const Vec3* corners, int corner_count, const FlatQuad* quads, int quad_count, int blue,
                     int green, int red) {
    assert(corner_count >= 1 && corner_count <= kMeshCapacity);
    if (kPlainForms || !all_in_front(corners, corner_count)) {
        draw_quads(corners, quads, quad_count, blue, green, red, draw_flat_triangle);
        return;
    }
    project_corners(corners, corner_count);
    // A solid beside the screen's rows still leaves the shade of its last
    // quad to the next solid's.
    draw_quads(g_projected, quads, quad_count, blue, green, red,
               flat_rows_miss_screen(g_projected, corner_count) ? take_shade_only : fill_projected_flat_triangle);
}
