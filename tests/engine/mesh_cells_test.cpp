// draw_mesh_cells_fast projects each vertex once for the faces in front of the
// near plane; its grid must be the one that its plain twin gives, which draws
// every face on its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "tests/support/xorshift.h"

namespace {

struct Grid {
    std::vector<float> depth;
    std::vector<std::uint8_t> shade;
};

Grid grid() {
    return {{g_cell_depth, g_cell_depth + kCellCount}, {g_cell_shade, g_cell_shade + kCellCount}};
}

void clear_grid() {
    std::memset(g_cell_depth, 0, sizeof g_cell_depth);
    std::memset(g_cell_shade, 0, sizeof g_cell_shade);
}

struct MeshCase {
    const char* name;
    float spread;  // half the side of the box the vertices lie in, camera units
    float z_low;   // lowest z: below 1 - D puts vertices behind the near plane
    bool reversed;
    float x, y;      // the box's centre
    float behind_y;  // the centre's y for vertices behind the near plane
    bool draws;      // whether any cell is drawn
};

// Past row 48 for every z from -20 to 300: y * 80 / (80 + z) above 24; left
// of column 0: x * 80 / (80 + z) below -40.
TEST(MeshCells, OneProjectionPerVertexDrawsWhatFaceByFaceDraws) {
    const MeshCase cases[] = {
        {"all in front, small", 60.0f, -20.0f, false, 0.0f, 0.0f, 0.0f, true},
        {"all in front, reversed", 60.0f, -20.0f, true, 0.0f, 0.0f, 0.0f, true},
        {"some behind the near plane", 150.0f, -200.0f, false, 0.0f, 0.0f, 0.0f, true},
        {"larger than the grid, some behind", 2000.0f, -120.0f, true, 0.0f, 0.0f, 0.0f, true},
        {"wholly below the grid", 60.0f, -20.0f, false, 0.0f, 500.0f, 500.0f, false},
        {"below the grid, reaching into it", 60.0f, -20.0f, false, 0.0f, 80.0f, 80.0f, true},
        {"wholly left of the grid", 60.0f, -20.0f, false, -500.0f, 0.0f, 0.0f, false},
        {"left of the grid, reaching into it", 60.0f, -20.0f, true, -100.0f, 0.0f, 0.0f, true},
        // Every vertex projects past row 48, but the parts in front of the near
        // plane of faces that cross it reach the grid.
        {"in front below the grid, behind it above", 60.0f, -200.0f, false, 0.0f, 500.0f, -500.0f, true},
    };
    constexpr int kVertices = 300, kFaces = 900;
    for (const MeshCase& c : cases) {
        Xorshift32 noise{0x2545F491u};
        g_view_dist = 80.0f;
        std::vector<float> normal_xy(2 * kVertices);
        for (int v = 0; v < kVertices; ++v) {
            const float x = c.x + noise.between(-c.spread, c.spread), y = noise.between(-c.spread, c.spread);
            float z = noise.between(c.z_low, 300.0f);
            const bool behind = z < 1.0f - g_view_dist;
            // Behind the eye, not between it and the near plane: such a
            // vertex projects to the other side, past the same edge.
            if (behind) z = std::min(z, -1.0f - g_view_dist);
            g_verts_out[v] = {x, y + (behind ? c.behind_y : c.y), z};
            normal_xy[2 * v] = noise.between(-1.0f, 1.0f);
            normal_xy[2 * v + 1] = noise.between(-1.0f, 1.0f);
        }
        // Faces from nearby indices, as a mesh's are; vertex 299 is left out so
        // that the highest vertex drawn is not the last one.
        std::vector<MeshFace> faces(kFaces);
        for (MeshFace& f : faces) {
            const int a = static_cast<int>(noise.next() % (kVertices - 3));
            f = {a, a + 1 + static_cast<int>(noise.next() % 2), a + 2 - static_cast<int>(noise.next() % 3)};
        }

        clear_grid();
        draw_mesh_cells_plain(faces.data(), kFaces, normal_xy.data(), c.reversed);
        const Grid expected = grid();
        int drawn = 0;
        for (float d : expected.depth) drawn += d != 0.0f;
        EXPECT_EQ(drawn > 0, c.draws) << c.name << ": " << drawn << " cells";

        clear_grid();
        draw_mesh_cells_fast(faces.data(), kFaces, normal_xy.data(), c.reversed);
        const Grid got = grid();
        EXPECT_EQ(0, std::memcmp(got.depth.data(), expected.depth.data(), sizeof g_cell_depth)) << c.name;
        EXPECT_EQ(got.shade, expected.shade) << c.name;
    }
}

}  // namespace

namespace {

// The fill skips triangles whose corners all lie in -2^20..-1 or 80..2^20
// columns (with a corner at row 0 or below). That holds only if no row of such
// a triangle would have drawn a cell: here every row is worked out as the fill
// would, on triangles at the edges of those ranges.
TEST(MeshCells, NoRowOfATriangleBesideTheGridHasACell) {
    const float ranges[2][2] = {{-1048576.0f, -1.0f}, {80.0f, 1048576.0f}};
    Xorshift32 noise{0x2545F491u};
    int rows_seen = 0;
    for (int n = 0; n < 20000; ++n) {
        const float* range = ranges[n % 2];
        for (TriVertex& corner : g_tri) {
            // Edge values, values near the grid, and anywhere in the range.
            const std::uint32_t pick = noise.next() % 4;
            const float x = pick == 0 ? range[noise.next() % 2]
                            : pick == 1 ? (n % 2 == 0 ? noise.between(-3.0f, -1.0f) : noise.between(80.0f, 82.0f))
                                        : noise.between(range[0], range[1]);
            corner = {x, noise.between(-30.0f, 80.0f), noise.between(0.0f, 100.0f), noise.between(0.0f, 63.0f),
                      noise.between(0.0f, 63.0f)};
        }
        if (!(g_tri[0].y >= 0.0f || g_tri[1].y >= 0.0f || g_tri[2].y >= 0.0f)) continue;
        g_view_dist = 80.0f;
        PerspectiveSetup setup;
        if (!set_up_perspective(&setup)) continue;
        const auto last = static_cast<float>(trunc_to_int(g_tri[2].y));
        for (float r = first_fill_row(g_tri[0].y, 0.0f); r <= last && r <= 49.0f; r += 1.0f) {
            ++rows_seen;
            PerspectiveRow row;
            if (!perspective_row_plain(setup, r, 79.0f, &row)) continue;
            ASSERT_GE(trunc_to_int(row.xl), trunc_to_int(row.xr)) << "triangle " << n << " row " << r;
        }
    }
    EXPECT_GT(rows_seen, 100000);
}

}  // namespace
