// Rasterizer C's fast fill skips triangles beside the grid, sets up eight
// rows at a time and draws from there; here it is held to its plain twin, one
// row and one cell after another, on random triangles over random grids
// (zeros, NaNs and ties in the depths) and random textures of any size, with
// texture coordinates inside, outside and far beyond them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "tests/support/beside_corners.h"
#include "tests/support/xorshift.h"

namespace {

struct Texture {
    const std::uint8_t* texels;
    int width, height;
};

struct Case {
    const char* name;
    float reach;       // corners within this far of the grid's centre, camera units at z = 0
    float near, far;   // camera z range of the corners
    float uv_outside;  // texture coordinates reach this far past either edge
    bool at_edges;     // corners near z = 0, mostly in bands about the grid's edges
};

// Small triangles start and end rows at every column; large ones run rows
// across the grid and cut them at column 0, column 79 and row 49; triangles
// beyond the grid give ends far outside the int range; coordinates far past
// the texture, or not numbers, clamp to its edges.
const Case kCases[] = {
    {"small", 6.0f, -40.0f, 200.0f, 0.0f, false},
    {"mesh-sized", 20.0f, -60.0f, 300.0f, 8.0f, false},
    {"grid-sized", 70.0f, -60.0f, 300.0f, 100.0f, false},
    {"beyond the grid", 1.0e12f, -79.0f, 50.0f, 10.0f, false},
    {"near the eye", 60.0f, -79.0f, -70.0f, 3.0e9f, false},
    {"at the grid's edges", 50.0f, -2.0f, 2.0f, 4.0f, true},
};

// Near z = 0 a camera unit is a cell from column 39, row 25: bands of a few
// cells about column 0 and columns 78..80, rows 0 and 48..49, where the
// test for triangles beside the grid must not skip one that draws.
float near_an_edge(Xorshift32& random, int band, float reach, float low_edge, float high_edge) {
    if (band == 0) return random.between(low_edge - 3.0f, low_edge + 2.0f);
    if (band == 1) return random.between(high_edge - 3.0f, high_edge + 2.0f);
    return random.between(-reach, reach);
}

TEST(FastCellRasterizer, EveryTriangleMatchesThePlainRule) {
    Xorshift32 random{0x9E3779B9u};
    g_view_dist = 80.0f;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Around 1/(z + D) for the cases' depths, so that some cells are nearer
    // and some farther than the triangles.
    const float depths[] = {0.0f, 0.005f, 0.01f, 0.02f, kNaN, 1.0f};
    std::vector<std::uint8_t> texels(80 * 80);
    int cells_drawn = 0;
    for (const Case& c : kCases) {
        for (int trial = 0; trial < 400; ++trial) {
            for (float& d : g_cell_depth) d = depths[random.next() % 6];
            for (std::uint8_t& shade : g_cell_shade) shade = static_cast<std::uint8_t>(random.next());
            const Texture tex = {texels.data(), 1 + static_cast<int>(random.next() % 80),
                                 1 + static_cast<int>(random.next() % 80)};
            for (std::uint8_t& texel : texels) texel = static_cast<std::uint8_t>(random.next());
            TriVertex corners[3];
            const int x_band = static_cast<int>(random.next() % 3), y_band = static_cast<int>(random.next() % 3);
            for (TriVertex& v : corners) {
                v = {random.between(-c.reach, c.reach), random.between(-c.reach, c.reach),
                     random.between(c.near, c.far),
                     random.between(-c.uv_outside, static_cast<float>(tex.width) + c.uv_outside),
                     random.between(-c.uv_outside, static_cast<float>(tex.height) + c.uv_outside)};
                if (c.at_edges) {
                    v.x = near_an_edge(random, random.next() % 4 == 0 ? 2 : x_band, c.reach, -39.0f, 40.0f);
                    v.y = near_an_edge(random, random.next() % 4 == 0 ? 2 : y_band, c.reach, -25.0f, 24.0f);
                }
            }
            // Now and then two corners on one row, one on a whole row, or a
            // texture coordinate that is not a number.
            if (trial % 5 == 1) corners[1].y = corners[trial % 3 == 0 ? 0 : 2].y;
            if (trial % 5 == 2) corners[trial % 3].y = std::round(corners[trial % 3].y);
            if (trial % 7 == 3) corners[trial % 3].u = kNaN;
            // Both windings, so each triangle is drawn once and culled once.
            for (const bool reversed : {false, true}) {
                const auto put_corners = [&] {
                    g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                };
                // Every other time, a third of the cells hold the depth that
                // the triangle itself gives them: ties, which draw over.
                if (trial % 2 == 0) {
                    const std::vector<float> depth(g_cell_depth, g_cell_depth + kCellCount);
                    const std::vector<std::uint8_t> shade(g_cell_shade, g_cell_shade + kCellCount);
                    std::fill(g_cell_depth, g_cell_depth + kCellCount, 0.0f);
                    put_corners();
                    fill_cell_triangle_plain(tex.texels, tex.width, tex.height);
                    for (int i = 0; i < kCellCount; ++i)
                        if (random.next() % 3 != 0) g_cell_depth[i] = depth[i];
                    std::copy(shade.begin(), shade.end(), g_cell_shade);
                }
                const std::vector<float> depth(g_cell_depth, g_cell_depth + kCellCount);
                const std::vector<std::uint8_t> shade(g_cell_shade, g_cell_shade + kCellCount);
                put_corners();
                fill_cell_triangle_plain(tex.texels, tex.width, tex.height);
                const std::vector<float> expected_depth(g_cell_depth, g_cell_depth + kCellCount);
                const std::vector<std::uint8_t> expected_shade(g_cell_shade, g_cell_shade + kCellCount);
                for (int i = 0; i < kCellCount; ++i) cells_drawn += std::memcmp(&depth[i], &g_cell_depth[i], 4) != 0;
                std::copy(depth.begin(), depth.end(), g_cell_depth);
                std::copy(shade.begin(), shade.end(), g_cell_shade);
                put_corners();
                fill_cell_triangle_fast(tex.texels, tex.width, tex.height);
                ASSERT_EQ(0, std::memcmp(expected_depth.data(), g_cell_depth, sizeof g_cell_depth))
                    << c.name << " " << trial;
                ASSERT_EQ(0, std::memcmp(expected_shade.data(), g_cell_shade, sizeof g_cell_shade))
                    << c.name << " " << trial;
            }
        }
    }
    // Enough cells drawn that the comparisons mean something.
    EXPECT_GT(cells_drawn, 50000);
}

// Triangles beside the grid are skipped without their rows: corners a hair
// over a cell out, with far corners on the same side, and those a hair
// inside, must draw what the plain rule draws, across the rows and above row
// 0 with the bottom corner between -1 and 0, where row 0 lies past the
// corners. At z = 0 the projection only moves x by 39 and y by 25.
TEST(FastCellRasterizer, TrianglesBesideTheGridDrawWhatThePlainRuleDraws) {
    Xorshift32 random{0x2545F491u};
    g_view_dist = 80.0f;
    std::vector<std::uint8_t> texels(64 * 64, 7);
    const struct {
        float top, bottom;  // grid rows of the corners
    } row_bands[] = {{-3.0f, 53.0f}, {-3.0f, -0.0001f}};
    int drawn_past_the_corners = 0;
    for (const auto& rows : row_bands) {
        for (const float edge : {-1.0f, -0.9999f, 0.25f, 80.0f, 79.9999f, 79.0f, 78.5f}) {
            for (int trial = 0; trial < 200; ++trial) {
                TriVertex corners[3];
                corners_beside(random, edge, 39.0f, 25.0f, rows.top, rows.bottom, corners);
                const auto draw_both_windings = [&](auto fill) {
                    std::memset(g_cell_depth, 0, sizeof g_cell_depth);
                    std::memset(g_cell_shade, 0, sizeof g_cell_shade);
                    for (const bool reversed : {false, true}) {
                        g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                        fill();
                    }
                };
                draw_both_windings([&] { fill_cell_triangle_plain(texels.data(), 64, 64); });
                const std::vector<float> expected_depth(g_cell_depth, g_cell_depth + kCellCount);
                const std::vector<std::uint8_t> expected_shade(g_cell_shade, g_cell_shade + kCellCount);
                if (rows.bottom < 0.0f)
                    drawn_past_the_corners += std::count(expected_shade.begin(), expected_shade.end(), 7) > 0;
                draw_both_windings([&] { fill_cell_triangle_fast(texels.data(), 64, 64); });
                ASSERT_EQ(0, std::memcmp(expected_depth.data(), g_cell_depth, sizeof g_cell_depth)) << edge << " " << trial;
                ASSERT_EQ(0, std::memcmp(expected_shade.data(), g_cell_shade, sizeof g_cell_shade)) << edge << " " << trial;
            }
        }
    }
    // Enough of those rows reach the grid that the comparison means something.
    EXPECT_GT(drawn_past_the_corners, 20);
}

}  // namespace
