// Rasterizer C: perspective-textured triangles into the 80 x 50 cell grid
// (g_cell_shade, depth-tested against g_cell_depth), with clamped texels.
// Coverage: rows trunc(y0) + 1 to trunc(y2); in a row, columns trunc(xl) to
// trunc(xr) - 1, the right end clipped at 79, so column 79 is never written.
// u and v are divided exactly in every cell; there are no spans.
//
// The rule is written out plainly first (draw_cell_row_plain,
// fill_cell_triangle_plain, draw_mesh_cells_plain); its fast twin skips
// triangles and meshes beside the grid without their rows, sets rows up
// eight at a time and takes each mesh vertex onto the grid once.

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "simd/cpu_clones.h"

float g_cell_depth[kCellCount];
std::uint8_t g_cell_shade[kCellCount];
// Bound to the embedded bytes themselves: an asset of another size does not compile.
const std::uint8_t (&g_env_map)[kEnvMapSide * kEnvMapSide] = g_asset_env_map_bin;

namespace {

struct Texture {
    const std::uint8_t* texels;
    int width, height;
};

// ---- the plain rule ----------------------------------------------------------

// Row r from its ends: cells trunc(xl) to trunc(xr) - 1, starting from the
// values at xl itself, not at the first cell's position. A cell whose depth
// is greater (nearer) than W keeps its value and depth; otherwise it takes W,
// and the texel at row trunc(VW * (1 / W)), column trunc(UW * (1 / W)), each
// clamped to the texture. UW, VW and W step after every cell, whether or not
// it was written.
void draw_cell_row_plain(const PerspectiveSetup& s, int r, const PerspectiveRow& row, const Texture& tex) {
    const int first = trunc_to_int(row.xl), end = trunc_to_int(row.xr);
    // After the left clip only a left end that is not a number (or beyond the
    // int range) truncates below 0.
    if (first < 0) return;
    assert(r >= 0 && r < kCellRows && end <= kCellColumns - 1);
    float uw = row.uwl, vw = row.vwl, w = row.wl;
    for (int c = first; c < end; ++c) {
        const int cell = r * kCellColumns + c;
        if (!(g_cell_depth[cell] > w)) {
            g_cell_depth[cell] = w;
            const float reciprocal = 1.0f / w;
            const int texel_row = std::clamp(trunc_to_int(vw * reciprocal), 0, tex.height - 1);
            const int texel_column = std::clamp(trunc_to_int(uw * reciprocal), 0, tex.width - 1);
            g_cell_shade[cell] = tex.texels[texel_row * tex.width + texel_column];
        }
        uw += s.d_uw;
        vw += s.d_vw;
        w += s.d_w;
    }
}

}  // namespace

// Rows trunc(y0) + 1 (row 0 when y0 < 0) to trunc(y2), one after another,
// none past row 49.
void fill_cell_triangle_plain(const std::uint8_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0);
    const Texture tex = {texels, width, height};
    project_cell_triangle();
    PerspectiveSetup setup;
    if (!set_up_perspective(&setup)) return;
    const auto last = static_cast<float>(trunc_to_int(g_tri[2].y));
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last && r <= 49.0f; r += 1.0f) {
        PerspectiveRow row;
        if (perspective_row_plain(setup, r, 79.0f, &row)) draw_cell_row_plain(setup, trunc_to_int(r), row, tex);
    }
}

// Each face's corners from g_verts_out into g_tri, a unit normal's x and y
// in -1..1 giving texels 0..62, then draw_cell_triangle.
void draw_mesh_cells_plain(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed) {
    for (int i = 0; i < face_count; ++i) {
        set_tri_from_face(faces[i], normal_xy, 31.0f, reversed);
        draw_cell_triangle(g_env_map, kEnvMapSide, kEnvMapSide);
    }
}

// ---- the fast twin -----------------------------------------------------------

namespace {

// std::clamp(trunc_to_int(x), 0, size - 1), kept in float until the one
// conversion: trunc_to_int gives INT_MIN, clamped to 0, for a NaN and for
// x >= 2^31, and every x below 1 clamps to 0 as well, so only 0 < x < 2^31
// is converted, where the truncating conversion is defined.
int clamped_texel(float x, int size) {
    const float convertible = x > 0.0f && x < 2147483648.0f ? x : 0.0f;
    return std::min(static_cast<int>(convertible), size - 1);
}

// The fast twin of draw_cell_row_plain: the same cells, with the clamp kept
// in float and the row's values in locals that the byte writes cannot alias.
void draw_cell_row_fast(const PerspectiveSetup& s, int r, const PerspectiveRow& row, const Texture& tex) {
    const int first = trunc_to_int(row.xl), end = trunc_to_int(row.xr);
    // After the left clip only a left end that is not a number (or beyond the
    // int range) truncates below 0.
    if (first < 0) return;
    assert(r >= 0 && r < kCellRows && end <= kCellColumns - 1);
    float uw = row.uwl, vw = row.vwl, w = row.wl;
    // Locals, which the byte writes below cannot alias.
    const float d_uw = s.d_uw, d_vw = s.d_vw, d_w = s.d_w;
    const Texture t = tex;
    float* depth = g_cell_depth + r * kCellColumns;
    std::uint8_t* shade = g_cell_shade + r * kCellColumns;
    for (int c = first; c < end; ++c) {
        if (!(depth[c] > w)) {
            depth[c] = w;
            const float reciprocal = 1.0f / w;
            const int texel_row = clamped_texel(vw * reciprocal, t.height);
            const int texel_column = clamped_texel(uw * reciprocal, t.width);
            const int texel = texel_row * t.width + texel_column;
            assert(texel >= 0 && texel < t.width * t.height);
            shade[c] = t.texels[texel];
        }
        uw += d_uw;
        vw += d_vw;
        w += d_w;
    }
}

}  // namespace

// Where a corner lies against the grid: one bit for each test that a fill
// makes on all three corners of a triangle, or (kReachesRow0) on any of them.
enum CornerSide : unsigned {
    kPastRow48 = 1u,    // y >= 49
    kBeforeRow0 = 2u,   // y <= -1
    kFarLeft = 4u,      // -2^20 <= x <= -1
    kFarRight = 8u,     // 80 <= x <= 2^20
    kReachesRow0 = 16u  // y >= 0
};

static unsigned corner_side(const TriVertex& corner) {
    constexpr float kFar = 1048576.0f;
    const float x = corner.x, y = corner.y;
    return (y >= 49.0f ? kPastRow48 : 0u) | (y <= -1.0f ? kBeforeRow0 : 0u) |
           (x >= -kFar && x <= -1.0f ? kFarLeft : 0u) | (x >= 80.0f && x <= kFar ? kFarRight : 0u) |
           (y >= 0.0f ? kReachesRow0 : 0u);
}

// Whether the fill of a projected triangle with corners on these sides draws
// no cell, so that it needs no set-up. A triangle wholly past row 48 starts
// its rows past row 49; one wholly at or above row -1 ends them before row 0.
// A triangle wholly left of column 0 or right of column 78: each row's ends
// are points of the edges, a + (b - a) * t with t in 0..1 when the lowest
// corner is at row 0 or below (above it, row 0 lies past the corners). For
// corners at most -1 and at least -2^20, or at least 80 and at most 2^20, the
// three roundings of that sum move it by less than 0.2 from the corners'
// range: the row starts beyond column 78 or ends before column 0.
static bool misses_grid(unsigned a, unsigned b, unsigned c) {
    const unsigned all = a & b & c;
    if ((all & (kPastRow48 | kBeforeRow0)) != 0) return true;
    return (all & (kFarLeft | kFarRight)) != 0 && ((a | b | c) & kReachesRow0) != 0;
}

// The rows of fill_cell_triangle_plain, eight at a time, for a projected
// g_tri that misses_grid has not ruled out.
static void fill_on_grid(const std::uint8_t* texels, int width, int height) {
    PerspectiveSetup setup;
    if (!set_up_perspective(&setup)) return;
    const Texture tex = {texels, width, height};
    const float last = std::min(static_cast<float>(trunc_to_int(g_tri[2].y)), 49.0f);
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last; r += 8.0f) {
        PerspectiveRows rows;
        const unsigned drawn = perspective_row_fast(setup, r, last, 79.0f, &rows);
        for (int k = 0; k < 8; ++k)
            if (drawn >> k & 1u) draw_cell_row_fast(setup, trunc_to_int(r) + k, rows.row(k), tex);
    }
}

// The fast twin of fill_cell_triangle_plain: no rows at all for a triangle
// beside the grid, and rows eight at a time.
void fill_cell_triangle_fast(const std::uint8_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0);
    project_cell_triangle();
    if (misses_grid(corner_side(g_tri[0]), corner_side(g_tri[1]), corner_side(g_tri[2]))) return;
    fill_on_grid(texels, width, height);
}

// A mesh vertex as every face in front of the near plane sees it: projected
// onto the grid, with its texel position and its CornerSide. A vertex is
// shared by about six faces; taking it onto the grid once spares the other
// five their divisions and tests.
static TriVertex g_cell_corner[kMeshCapacity];
static unsigned g_cell_corner_side[kMeshCapacity];

// Every vertex that a face names, taken onto the grid by project_cell_triangle
// itself, three at a time, so that each comes out as the fill would compute it.
// Returns how many vertices it took: 0 up to the highest that a face names.
static int project_mesh_corners(const MeshFace* faces, int face_count, const float* normal_xy) {
    // The highest index named, one running maximum per corner slot.
    int highest_a = -1, highest_b = -1, highest_c = -1;
    for (int i = 0; i < face_count; ++i) {
        highest_a = std::max(highest_a, faces[i].a);
        highest_b = std::max(highest_b, faces[i].b);
        highest_c = std::max(highest_c, faces[i].c);
    }
    const int count = std::max({highest_a, highest_b, highest_c}) + 1;
    assert(count <= kMeshCapacity);
    for (int first = 0; first < count; first += 3) {
        for (int k = 0; k < 3; ++k) {
            // A short last group repeats its last vertex.
            const int v = std::min(first + k, count - 1);
            const Vec3& p = g_verts_out[v];
            g_tri[k] = {p.x, p.y, p.z, (normal_xy[2 * v] + 1.0f) * 31.0f, (normal_xy[2 * v + 1] + 1.0f) * 31.0f};
        }
        project_cell_triangle();
        for (int k = 0; k < 3 && first + k < count; ++k) {
            g_cell_corner[first + k] = g_tri[k];
            g_cell_corner_side[first + k] = corner_side(g_tri[k]);
        }
    }
    return count;
}

// Whether every face of a mesh whose vertices 0..count-1 were just projected
// lies in front of the near plane and misses the grid, so that none draws:
// the tests misses_grid makes of each face, made of all the vertices at once
// (a vertex no face names can only make them fail).
static bool mesh_misses_grid(int count, float near) {
    unsigned all = ~0u;
    bool in_front = true;
    for (int v = 0; v < count; ++v) {
        all &= g_cell_corner_side[v];
        in_front &= !(g_verts_out[v].z < near);
    }
    if (!in_front) return false;
    return (all & (kPastRow48 | kBeforeRow0)) != 0 || ((all & (kFarLeft | kFarRight)) != 0 && (all & kReachesRow0) != 0);
}

// The fast twin of draw_mesh_cells_plain: each vertex projected once for
// the faces in front of the near plane, and no face drawn of a mesh that
// misses the grid.
void draw_mesh_cells_fast(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed) {
    assert(face_count <= 0 || (faces != nullptr && normal_xy != nullptr));
    const int vertex_count = project_mesh_corners(faces, face_count, normal_xy);
    // As clip_near_plane decides it: a z that is not a number is in front.
    const float near = 1.0f - g_view_dist;
    if (mesh_misses_grid(vertex_count, near)) return;
    for (int i = 0; i < face_count; ++i) {
        const MeshFace& face = faces[i];
        const int corners[3] = {reversed ? face.c : face.a, face.b, reversed ? face.a : face.c};
        const bool in_front = !(g_verts_out[corners[0]].z < near) && !(g_verts_out[corners[1]].z < near) &&
                              !(g_verts_out[corners[2]].z < near);
        if (in_front) {
            // The clip would pass the face unchanged: its projected corners are the ones above.
            if (misses_grid(g_cell_corner_side[corners[0]], g_cell_corner_side[corners[1]],
                            g_cell_corner_side[corners[2]]))
                continue;
            for (int k = 0; k < 3; ++k) g_tri[k] = g_cell_corner[corners[k]];
            fill_on_grid(g_env_map, kEnvMapSide, kEnvMapSide);
        } else {
            // A unit normal's x and y in -1..1 give texels 0..62.
            set_tri_from_face(face, normal_xy, 31.0f, reversed);
            draw_cell_triangle(g_env_map, kEnvMapSide, kEnvMapSide);
        }
    }
}

void fill_cell_triangle(const std::uint8_t* texels, int width, int height) {
    if constexpr (kPlainForms)
        fill_cell_triangle_plain(texels, width, height);
    else
        fill_cell_triangle_fast(texels, width, height);
}

void draw_cell_triangle(const std::uint8_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0);
    fill_in_front([&] { fill_cell_triangle(texels, width, height); });
}

void draw_mesh_cells(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed) {
    if constexpr (kPlainForms)
        draw_mesh_cells_plain(faces, face_count, normal_xy, reversed);
    else
        draw_mesh_cells_fast(faces, face_count, normal_xy, reversed);
}
