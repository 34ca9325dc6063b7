// What the engine's files share among themselves, and what the tests reach:
// the one triangle the three rasterizers take their input from, with its
// projection and sorting; each rasterizer's entry point and the fills it runs
// once its triangle is in front of the near plane; the clip; and the
// perspective set-up of rasterizers A and C. Scenes use engine/engine.h alone.
//
// Each fill comes in two forms, both compiled in every build: the plain
// form, the rule read one row and one pixel (or cell) after another, and its
// fast twin, which gives the same bits. The fill itself runs the plain form
// where the build asks for it (kPlainForms) and the fast twin otherwise; the
// tests hold the two equal.
#pragma once

#include "engine/engine.h"

// ---- the shared triangle ----------------------------------------------------------

// One corner of g_tri. Before projection x, y, z are camera space; after it x
// and y are the screen column and row (fractional). u, v: texture column and
// row in texels, untouched by the set-up.
struct TriVertex {
    float x, y, z, u, v;
};

// Slots 0, 1, 2 in winding order as the caller wrote them; every rasterizer
// call consumes them (clips, projects and sorts in place).
extern TriVertex g_tri[3];

// x <- x*D/(D + z) + 160, y <- y*D/(D + z) + 100 for slots 0, 1, 2; z, u, v
// stay. The caller guarantees D + z >= 1.
void project_triangle();
// Slots 0, 1, 2 of g_tri from one face of the mesh in g_verts_out (corners a,
// b, c; reversed c, b, a, which turns the mesh's outside to a camera outside
// it), with u, v = (normal_xy[2k] + 1) * scale, (normal_xy[2k+1] + 1) * scale
// of vertex k. Vertex indices must be below kMeshCapacity.
void set_tri_from_face(const MeshFace& face, const float* normal_xy, float scale, bool reversed);
// Reorders the slots (whole) so that y does not decrease from slot 0 to 2, by
// a fixed sequence of tests in which a <= b means !(a > b).
void sort_triangle_y();

// ---- the rasterizers' entry points --------------------------------------------------
//
// Each takes its triangle from g_tri in camera space, slots in winding order,
// with g_view_dist set, and draws it as the mesh verbs of engine/engine.h say.
// Afterwards g_tri is of no use.

// Rasterizer A into g_frame and g_zbuffer, perspective-correct with wrapping
// texels: texels is width x height 32-bit pixels (blue, green, red, fourth
// byte), row by row; width and height are powers of two. The fourth byte of a
// frame pixel is never written.
void draw_textured_triangle(const std::uint32_t* texels, int width, int height);

// 0.0 at start: the shade (0..1) of the last flat triangle that asked for a new
// one; written by fill_flat_triangle, read by the second half of a quad.
extern float g_face_shade;

// Rasterizer B into g_frame and g_zbuffer: one colour (each argument's low
// byte) darkened by the shade. With new_shade (its low byte too: 256 is 0)
// the triangle's own shade is used and kept in g_face_shade; without, the
// kept one. u and v are not read.
// Row 0 and column 319 are never drawn.
void draw_flat_triangle(int blue, int green, int red, int new_shade);

constexpr int kEnvMapSide = 64;
// 64 x 64 grey levels 0..15, row = v, column = u: the embedded environment map.
extern const std::uint8_t (&g_env_map)[kEnvMapSide * kEnvMapSide];

// Rasterizer C into g_cell_depth and g_cell_shade, perspective-correct with
// clamped texels: texels is width x height bytes, row by row, any size >= 1.
void draw_cell_triangle(const std::uint8_t* texels, int width, int height);

// ---- the fills -------------------------------------------------------------------

// Rasterizer A's fill, for a g_tri whose corners all have z + D >= 1;
// leaves g_tri projected and sorted.
void fill_textured_triangle(const std::uint32_t* texels, int width, int height);
void fill_textured_triangle_plain(const std::uint32_t* texels, int width, int height);
void fill_textured_triangle_fast(const std::uint32_t* texels, int width, int height);

// Rasterizer B's fill, for a g_tri whose corners all have z + D >= 1.
void fill_flat_triangle(int blue, int green, int red, int new_shade);
// The fill after its projection: for a g_tri as project_triangle leaves it.
void fill_projected_flat_triangle(int blue, int green, int red, int new_shade);
void fill_projected_flat_triangle_plain(int blue, int green, int red, int new_shade);
void fill_projected_flat_triangle_fast(int blue, int green, int red, int new_shade);
// What that fill does to g_face_shade alone, for a triangle that is known to
// draw no pixel.
void take_flat_triangle_shade(int new_shade);
// Whether every triangle with corners among these projected points lies
// where the fill draws no row.
bool flat_rows_miss_screen(const Vec3* projected, int count);

// Rasterizer C's fill, for a g_tri whose corners all have z + D >= 1;
// leaves g_tri projected onto the grid and sorted.
void fill_cell_triangle(const std::uint8_t* texels, int width, int height);
void fill_cell_triangle_plain(const std::uint8_t* texels, int width, int height);
void fill_cell_triangle_fast(const std::uint8_t* texels, int width, int height);
// draw_mesh_cells in its two forms: face by face through draw_cell_triangle,
// and its fast twin, which takes each vertex onto the grid once.
void draw_mesh_cells_plain(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed);
void draw_mesh_cells_fast(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed);
// x <- x*D/(D + z) + 39, y <- y*D/(D + z) + 25 for slots 0, 1, 2; z, u, v stay.
void project_cell_triangle();

// The near-plane clip of g_tri as it stands: writes 0, 1 or 2 triangles, each
// in the incoming winding, and returns how many. A corner with z < 1 - D is
// behind; the cut points lie exactly on the plane.
int clip_near_plane(TriVertex out[2][3]);
// True when no corner of g_tri is behind: the clip would give g_tri itself.
bool wholly_in_front();

// fill() once for each part of g_tri in front of the near plane, with the
// part in g_tri.
template <typename Fill>
void fill_in_front(Fill fill) {
    if (wholly_in_front()) {
        fill();
        return;
    }
    TriVertex parts[2][3];
    const int count = clip_near_plane(parts);
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) g_tri[k] = parts[i][k];
        fill();
    }
}

// The first row a fill draws: top_row when y0 < 0, else trunc(y0) + 1; +inf,
// so that no row is drawn, when y0 has no integer value.
float first_fill_row(float y0, float top_row);

// What rasterizers A and C derive from a projected g_tri: per corner
// w = 1/(z + D) and uw = u*w, vw = v*w (all linear on the screen), and their
// change per column, constant over the triangle.
struct PerspectiveSetup {
    float w[3], uw[3], vw[3];
    float d_uw, d_vw, d_w;
};
// The ends of one row: the left end's column and values, the right end's column.
struct PerspectiveRow {
    float xl, uwl, vwl, wl, xr;
};
// Back-face test, sort_triangle_y and the gradients, on the projected g_tri.
// False when nothing is to be drawn (counter-clockwise, or no height).
bool set_up_perspective(PerspectiveSetup* setup);
// The ends of row r, the left end clipped to column 0 with its values
// advanced, the right end to right_edge. False when the row lies wholly left
// of column 0 or right of right_edge. The plain rule, one row at a time.
bool perspective_row_plain(const PerspectiveSetup& setup, float r, float right_edge, PerspectiveRow* row);
// Its fast twin: perspective_row_plain for the eight rows first_row, first_row + 1,
// ... at once, lane k holding row first_row + k; rows after last_row count as
// not drawn. Returns the drawn rows as bits, bit k for lane k.
struct PerspectiveRows {
    float xl[8], uwl[8], vwl[8], wl[8], xr[8];

    PerspectiveRow row(int k) const { return {xl[k], uwl[k], vwl[k], wl[k], xr[k]}; }
};
unsigned perspective_row_fast(const PerspectiveSetup& setup, float first_row, float last_row, float right_edge,
                          PerspectiveRows* rows);
