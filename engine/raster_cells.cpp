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

void fill_cell_triangle(const std::uint8_t* texels, int width, int height) {
    assert(texels != nullptr && width > 0 && height > 0);
    project_cell_triangle();
    PerspectiveSetup setup;
    if (!set_up_perspective(&setup)) return;
    const Texture tex = {texels, width, height};
    const auto last = static_cast<float>(trunc_to_int(g_tri[2].y));
    for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last; r += 1.0f) {
        if (r > 49.0f) break;
        PerspectiveRow row;
        if (perspective_row(setup, r, 79.0f, &row)) draw_cell_row(setup, trunc_to_int(r), row, tex);
    }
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

void draw_mesh_cells(const MeshFace* faces, int face_count, const float* normal_xy, bool reversed) {
    assert(face_count <= 0 || (faces != nullptr && normal_xy != nullptr));
    for (int i = 0; i < face_count; ++i) {
        // A unit normal's x and y in -1..1 give texels 0..62.
        set_tri_from_face(faces[i], normal_xy, 31.0f, reversed);
        draw_cell_triangle(g_env_map, kEnvMapSide, kEnvMapSide);
    }
}
