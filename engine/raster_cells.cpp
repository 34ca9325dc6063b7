// Rasterizer C: perspective-textured triangles into the 80 x 50 cell grid
// (g_cell_shade, depth-tested against g_cell_depth), with clamped texels.
// Coverage: rows trunc(y0) + 1 to trunc(y2); in a row, columns trunc(xl) to
// trunc(xr) - 1, the right end clipped at 79, so column 79 is never written.
// u and v are divided exactly in every cell; there are no spans.

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "embedded_assets.h"
#include "engine/engine.h"

float g_cell_depth[kCellCount];
std::uint8_t g_cell_shade[kCellCount];
// Bound to the embedded bytes themselves: an asset of another size does not compile.
const std::uint8_t (&g_env_map)[kEnvMapSide * kEnvMapSide] = g_asset_env_map_bin;

namespace {

struct Texture {
    const std::uint8_t* texels;
    int width, height;
};

void draw_cell_row(const PerspectiveSetup& s, int r, const PerspectiveRow& row,
                   const Texture& tex) {
    const int first = trunc_to_int(row.xl), end = trunc_to_int(row.xr);
    // After the left clip only a left end that is not a number (or beyond the
    // int range) truncates below 0.
    if (first < 0) return;
    // The values of the left end itself, not of the first cell's position.
    float uw = row.uwl, vw = row.vwl, w = row.wl;
    for (int c = first; c < end; ++c) {
        const int i = r * kCellColumns + c;
        assert(i >= 0 && i < kCellCount && c < kCellColumns - 1);
        if (!(g_cell_depth[i] > w)) {
            g_cell_depth[i] = w;
            const float reciprocal = 1.0f / w;
            const int texel_row = std::clamp(trunc_to_int(vw * reciprocal), 0, tex.height - 1);
            const int texel_column = std::clamp(trunc_to_int(uw * reciprocal), 0, tex.width - 1);
            const int texel = texel_row * tex.width + texel_column;
            assert(texel >= 0 && texel < tex.width * tex.height);
            g_cell_shade[i] = tex.texels[texel];
        }
        uw += s.d_uw;
        vw += s.d_vw;
        w += s.d_w;
    }
}

}  // namespace

// Whether every row of the triangle lies left of column 0 or right of column
// 78, so that no cell is drawn. Each row's ends are points of the edges,
// a + (b - a) * t with t in 0..1 when the lowest corner is at row 0 or below
// (above it, row 0 lies past the corners). For corners at most -1 and at least
// -2^20, or at least 80 and at most 2^20, the three roundings of that sum move
// it by less than 0.2 from the corners' range: the row starts beyond column 78
// or ends before column 0.
static bool wholly_left_or_right(const TriVertex* t) {
    constexpr float kFar = 1048576.0f;
    if (!(t[0].y >= 0.0f || t[1].y >= 0.0f || t[2].y >= 0.0f)) return false;
    const auto in = [t](float lo, float hi) {
        return t[0].x >= lo && t[0].x <= hi && t[1].x >= lo && t[1].x <= hi && t[2].x >= lo && t[2].x <= hi;
    };
    return in(-kFar, -1.0f) || in(80.0f, kFar);
}

// The fill after the projection: what fill_cell_triangle does to a g_tri
// that project_cell_triangle has already taken onto the grid.
static void fill_projected_cell_triangle(const std::uint8_t* texels, int width, int height) {
    const TriVertex* t = g_tri;
    // A triangle wholly below row 49 starts its rows past it; one wholly at
    // or above row -1 ends them before row 0. Neither needs the set-up.
    if (t[0].y >= 49.0f && t[1].y >= 49.0f && t[2].y >= 49.0f) return;
    if (t[0].y <= -1.0f && t[1].y <= -1.0f && t[2].y <= -1.0f) return;
    if (wholly_left_or_right(t)) return;
    PerspectiveSetup setup;
    if (!set_up_perspective(&setup)) return;
    const Texture tex = {texels, width, height};
    const float last = std::min(static_cast<float>(trunc_to_int(g_tri[2].y)), 49.0f);
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last; r += 8.0f) {
        PerspectiveRows rows;
        const unsigned drawn = perspective_rows(setup, r, last, 79.0f, &rows);
        for (int k = 0; k < 8; ++k)
            if (drawn >> k & 1u) draw_cell_row(setup, trunc_to_int(r) + k, rows.row(k), tex);
    }
}

void fill_cell_triangle(const std::uint8_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0);
    project_cell_triangle();
    fill_projected_cell_triangle(texels, width, height);
}

void draw_cell_triangle(const std::uint8_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0);
    TriVertex parts[2][3];
    const int count = clip_near_plane(parts);
    for (int i = 0; i < count; ++i) {
        std::copy(parts[i], parts[i] + 3, g_tri);
        fill_cell_triangle(texels, width, height);
    }
}

// A mesh vertex as every face in front of the near plane sees it: projected
// onto the grid, with its texel position. A vertex is shared by about six
// faces; projecting it once spares the other five their divisions.
static TriVertex g_cell_corner[kMeshCapacity];

// Every vertex that a face names, taken onto the grid by project_cell_triangle
// itself, three at a time, so that each comes out as the fill would compute it.
static void project_mesh_corners(const MeshFace* faces, int face_count, const float* normal_xy) {
    int count = 0;
    for (int i = 0; i < face_count; ++i) count = std::max({count, faces[i].a + 1, faces[i].b + 1, faces[i].c + 1});
    assert(count <= kMeshCapacity);
    for (int first = 0; first < count; first += 3) {
        for (int k = 0; k < 3; ++k) {
            // A short last group repeats its last vertex.
            const int v = std::min(first + k, count - 1);
            const Vec3& p = g_verts_out[v];
            g_tri[k] = {p.x, p.y, p.z, (normal_xy[2 * v] + 1.0f) * 31.0f, (normal_xy[2 * v + 1] + 1.0f) * 31.0f};
        }
        project_cell_triangle();
        for (int k = 0; k < 3 && first + k < count; ++k) g_cell_corner[first + k] = g_tri[k];
    }
}

void draw_mesh_cells(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed) {
    assert(face_count <= 0 || (faces != nullptr && normal_xy != nullptr));
    project_mesh_corners(faces, face_count, normal_xy);
    // As clip_near_plane decides it: a z that is not a number is in front.
    const float near = 1.0f - g_view_dist;
    for (int i = 0; i < face_count; ++i) {
        const MeshFace& face = faces[i];
        const int corners[3] = {reversed ? face.c : face.a, face.b, reversed ? face.a : face.c};
        const bool in_front = !(g_verts_out[corners[0]].z < near) && !(g_verts_out[corners[1]].z < near) &&
                              !(g_verts_out[corners[2]].z < near);
        if (in_front) {
            // The clip would pass the face unchanged: its projected corners are the ones above.
            for (int k = 0; k < 3; ++k) g_tri[k] = g_cell_corner[corners[k]];
            fill_projected_cell_triangle(g_env_map, kEnvMapSide, kEnvMapSide);
        } else {
            // A unit normal's x and y in -1..1 give texels 0..62.
            set_tri_from_face(face, normal_xy, 31.0f, reversed);
            draw_cell_triangle(g_env_map, kEnvMapSide, kEnvMapSide);
        }
    }
}
