// The set-up steps the rasterizers share on g_tri: its corners taken from a
// mesh face, the perspective projection onto the 320x200 frame or the 80x50
// cell grid, and the top-to-bottom ordering of the corners.

#include <cassert>
#include <utility>

#include "engine/engine.h"
#include "engine/raster_internal.h"

TriVertex g_tri[3];

// x*D first, then the division: the order fixes the rounding.
static void project_about(float column, float row) {
    const float d = g_view_dist;
    for (TriVertex& corner : g_tri) {
        corner.x = corner.x * d / (d + corner.z) + column;
        corner.y = corner.y * d / (d + corner.z) + row;
    }
}

void project_triangle() {
    project_about(160.0f, 100.0f);
}

// The cell grid's centre is column 39, not 40, so the grid's picture sits
// one cell left of the frame's.
void project_cell_triangle() {
    project_about(39.0f, 25.0f);
}

// a <= b as the sort tests it: true also when either is not a number.
static bool at_most(float a, float b) {
    return !(a > b);
}

// The tests run one after the other on the values the previous ones left; a
// later one applies only between equal rows, and which of two equal corners
// ends where is part of the drawing's definition.
void sort_triangle_y() {
    TriVertex* t = g_tri;
    if (at_most(t[0].y, t[1].y) && at_most(t[1].y, t[2].y)) return;
    if (at_most(t[0].y, t[2].y) && at_most(t[2].y, t[1].y)) std::swap(t[1], t[2]);
    if (at_most(t[1].y, t[0].y) && at_most(t[0].y, t[2].y)) std::swap(t[0], t[1]);
    if (at_most(t[2].y, t[1].y) && at_most(t[1].y, t[0].y)) std::swap(t[0], t[2]);
    if (at_most(t[1].y, t[2].y) && at_most(t[2].y, t[0].y)) {
        const TriVertex old0 = t[0];
        t[0] = t[1];
        t[1] = t[2];
        t[2] = old0;
    }
    if (at_most(t[2].y, t[0].y) && at_most(t[0].y, t[1].y)) {
        const TriVertex old2 = t[2];
        t[2] = t[1];
        t[1] = t[0];
        t[0] = old2;
    }
}

void set_tri_from_face(const MeshFace& face, const float* normal_xy, float scale, bool reversed) {
    const int corners[3] = {reversed ? face.c : face.a, face.b, reversed ? face.a : face.c};
    for (int k = 0; k < 3; ++k) {
        const int v = corners[k];
        assert(v >= 0 && v < kMeshCapacity);
        const Vec3& p = g_verts_out[v];
        g_tri[k] = {p.x, p.y, p.z, (normal_xy[2 * v] + 1.0f) * scale, (normal_xy[2 * v + 1] + 1.0f) * scale};
    }
}
