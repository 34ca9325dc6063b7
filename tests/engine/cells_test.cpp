// Rasterizer C's own rules (its projection is held with the frame's in
// triangle_setup_test.cpp): the per-cell division with clamped texels, the
// values at a clipped left end, and the mesh loop with its texture
// coordinates and corner order.

#include <cmath>

#include "embedded_assets.h"
#include "tests/engine/raster_fixture.h"
#include "engine/raster_internal.h"

// The mesh buffers of this file, as a scene keeps its own.
static Vec3 verts_a[kMeshCapacity];
static MeshFace faces_a[kMeshCapacity];

namespace raster_test {
namespace {

struct ClampCase {
    float u, v;
    int column, row;
};

class TexelClamp : public Raster, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(TexelClamp, HoldsCoordinatesAtTheTexturesEdges) {
    const ClampCase& c = GetParam();
    for (const bool rows : {false, true}) {
        clear_buffers();
        put_facing(kCells, {10, 10, c.u, c.v}, {40, 10, c.u, c.v}, {10, 40, c.u, c.v});
        draw_cell_triangle(rows ? cell_rows() : cell_columns(), 64, 64);
        ASSERT_GT(covered_count(kCells), 0);
        for (int i = 0; i < kCellCount; ++i)
            if (g_cell_depth[i] != 0.0f) {
                ASSERT_EQ(g_cell_shade[i], rows ? c.row : c.column) << "cell " << i;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Coordinates, TexelClamp,
    ::testing::Values(ClampCase{-3.0f, 5.0f, 0, 5}, ClampCase{70.0f, 5.0f, 63, 5},
                      ClampCase{5.0f, -3.0f, 5, 0}, ClampCase{5.0f, 70.0f, 5, 63},
                      ClampCase{-0.5f, 63.9f, 0, 63}, ClampCase{30.9f, 12.2f, 30, 12},
                      // Past the int range, or not a number, the truncation gives
                      // INT_MIN, which clamps to texel 0, not to the far edge.
                      ClampCase{3.0e9f, 5.0f, 0, 5}, ClampCase{5.0f, 1.0e20f, 5, 0},
                      ClampCase{-3.0e9f, 5.0f, 0, 5}, ClampCase{INFINITY, 5.0f, 0, 5},
                      ClampCase{5.0f, NAN, 5, 0}, ClampCase{0.7f, 2.1e9f, 0, 63}));

TEST_F(Raster, TexelsOfAnyWidthAreAddressedRowByRow) {
    // A 3 x 5 texture: texel (2, 4) is byte 4 * 3 + 2.
    std::uint8_t texels[15];
    for (int i = 0; i < 15; ++i) texels[i] = static_cast<std::uint8_t>(100 + i);
    put_facing(kCells, {10, 10, 2.5f, 4.5f}, {40, 10, 2.5f, 4.5f}, {10, 40, 2.5f, 4.5f});
    draw_cell_triangle(texels, 3, 5);
    EXPECT_EQ(g_cell_shade[20 * 80 + 15], 114);
}

TEST_F(Raster, ClippedLeftCellStartsWithItsValuesAdvanced) {
    // u = column + 10 at the corners: cell c reads texel column 10 + c.
    put_row_triangle(kCells, 20, {-5.5f, 0, 4.5f, 7}, {20.5f, 0, 30.5f, 7});
    draw_c();
    std::vector<int> read;
    for (const int c : covered_columns(kCells, 20)) read.push_back(g_cell_shade[20 * 80 + c]);
    EXPECT_EQ(read, range(10, 29));
}

TEST_F(Raster, CellsDivideExactlyWithoutSpans) {
    // Depth grows to the right, from z = 0 at column 5 to z = 600 at 75.5, and
    // u from 0 to 60: every cell reads the perspective-correct u at its column.
    put_row_triangle(kCells, 20, {5.0f, 0, 0, 0, 0}, {75.5f, 0, 60, 0, 600});
    draw_c();
    ASSERT_EQ(covered_columns(kCells, 20), range(5, 74));
    for (int c = 5; c <= 74; ++c) {
        const double s = (c - 5) / 70.5, w0 = 1 / 256.0, w1 = 1 / 856.0;
        const double u = s * 60 * w1 / ((1 - s) * w0 + s * w1);
        if (std::abs(u - std::round(u)) < 1e-3) continue;
        EXPECT_EQ(g_cell_shade[20 * 80 + c], static_cast<int>(u)) << "column " << c;
    }
}

// One face of three vertices, each with the same normal x and y.
void draw_one_face(float nx, float ny, bool reversed) {
    g_verts_out[0] = {-10, -10, 0};
    g_verts_out[1] = {20, -10, 0};
    g_verts_out[2] = {-10, 15, 0};
    float normal_xy[6];
    for (int k = 0; k < 3; ++k) normal_xy[2 * k] = nx, normal_xy[2 * k + 1] = ny;
    const MeshFace face = {0, 1, 2};
    draw_mesh_cells(&face, 1, normal_xy, reversed);
}

TEST_F(Raster, MeshCellsReadTheEnvMapAtNormalPlusOneTimes31) {
    struct {
        float nx, ny;
        int u, v;
    } cases[] = {{0.5f, -0.5f, 46, 15}, {-0.25f, 0.1f, 23, 34}, {1.0f, -1.0f, 62, 0}};
    // The map is not symmetric there, so u and v cannot be swapped unseen.
    ASSERT_NE(g_env_map[15 * 64 + 46], g_env_map[46 * 64 + 15]);
    for (const auto& c : cases) {
        clear_buffers();
        g_view_dist = 200;
        draw_one_face(c.nx, c.ny, false);
        ASSERT_GT(covered_count(kCells), 0);
        for (int i = 0; i < kCellCount; ++i)
            if (g_cell_depth[i] != 0.0f) {
                ASSERT_EQ(g_cell_shade[i], g_env_map[c.v * 64 + c.u]) << c.nx << ", " << c.ny;
            }
        clear_buffers();
        draw_one_face(c.nx, c.ny, true);
        EXPECT_EQ(covered_count(kCells), 0) << "reversed";
    }
}

TEST_F(Raster, ReversedMeshDrawsExactlyTheFacesDroppedWithout) {
    load_mesh(g_asset_mesh_sphere_3ds, verts_a, faces_a, 0.1f);
    const int faces = g_mesh_face_count;
    ASSERT_GT(faces, 100);
    set_object_rotation(0.3f, 0.5f, 0.1f);
    transform_object(verts_a, g_verts_out, g_mesh_vertex_count, 3.0f, -2.0f, 40.0f);
    compute_normal_xy(g_verts_out, faces_a, faces, g_mesh_vertex_count);
    int drawn[2] = {0, 0};
    for (int i = 0; i < faces; ++i) {
        int cells[2];
        for (const bool reversed : {false, true}) {
            clear_buffers();
            g_view_dist = 200;
            draw_mesh_cells(&faces_a[i], 1, g_normal_xy, reversed);
            cells[reversed] = covered_count(kCells);
            drawn[reversed] += cells[reversed] > 0;
        }
        EXPECT_FALSE(cells[0] > 0 && cells[1] > 0) << "face " << i << " drawn both ways";
    }
    // Each way draws about a hemisphere.
    EXPECT_GT(drawn[0], faces / 3);
    EXPECT_GT(drawn[1], faces / 3);
}

}  // namespace
}  // namespace raster_test
