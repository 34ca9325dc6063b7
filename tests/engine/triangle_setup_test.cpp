// The shared triangle's projection and top-to-bottom ordering.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/engine.h"
#include "engine/raster_internal.h"

namespace {

// Both projections, the frame's about column 160, row 100 and rasterizer C's
// grid's about column 39, row 25, scale a camera point by D/(D + z).
struct ProjectionCase {
    const char* name;
    void (*project)();
    float view_dist;
    TriVertex camera;
    float column, row;
};

class Projection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, LandsAtTheCentrePlusTheScaledOffset) {
    const ProjectionCase& c = GetParam();
    g_view_dist = c.view_dist;
    g_tri[0] = g_tri[1] = g_tri[2] = c.camera;
    c.project();
    for (const TriVertex& corner : g_tri) {
        EXPECT_FLOAT_EQ(corner.x, c.column);
        EXPECT_FLOAT_EQ(corner.y, c.row);
        EXPECT_EQ(corner.z, c.camera.z);
        EXPECT_EQ(corner.u, c.camera.u);
        EXPECT_EQ(corner.v, c.camera.v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, Projection,
    ::testing::Values(
        // On the view axis: the centre at any depth.
        ProjectionCase{"FrameCentreFar", project_triangle, 200, {0, 0, 500, 3, 4}, 160, 100},
        ProjectionCase{"FrameCentreNear", project_triangle, 80, {0, 0, -79, 3, 4}, 160, 100},
        ProjectionCase{"GridCentreFar", project_cell_triangle, 200, {0, 0, 500, 1, 2}, 39, 25},
        ProjectionCase{"GridCentreNear", project_cell_triangle, 80, {0, 0, -79, 1, 2}, 39, 25},
        // At z = 0: one pixel (or cell) per camera unit, whatever D.
        ProjectionCase{"FrameAtZeroDepth", project_triangle, 80, {12.5f, -30, 0, 1, 2}, 172.5f, 70},
        ProjectionCase{"FrameAtZeroDepthFarD", project_triangle, 380, {-100, 40, 0, 1, 2}, 60, 140},
        ProjectionCase{"GridAtZeroDepth", project_cell_triangle, 200, {12.5f, -3, 0, 1, 2}, 51.5f, 22},
        // D = 80, z = 80: half scale.
        ProjectionCase{"FrameHalfScale", project_triangle, 80, {40, 20, 80, 0, 0}, 180, 110},
        ProjectionCase{"GridHalfScale", project_cell_triangle, 80, {40, 20, 80, 0, 0}, 59, 35}),
    [](const ::testing::TestParamInfo<ProjectionCase>& c) { return std::string(c.param.name); });

TEST(Projection, MultipliesByDBeforeDividing) {
    // x*D/(D+z) and x*(D/(D+z)) round differently here.
    const float x = 28.12f, d = 80.0f, z = 0.988f;
    const float multiplied_first = x * d / (d + z) + 160.0f;
    ASSERT_NE(multiplied_first, x * (d / (d + z)) + 160.0f);
    g_view_dist = d;
    g_tri[0] = g_tri[1] = g_tri[2] = {x, x, z, 0, 0};
    project_triangle();
    EXPECT_EQ(g_tri[1].x, multiplied_first);
    EXPECT_EQ(g_tri[2].y, x * d / (d + z) + 100.0f);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SortCase {
    float y[3];
    int from[3];  // the old slot each new slot holds
};

class Sort : public ::testing::TestWithParam<SortCase> {};

TEST_P(Sort, FollowsTheFixedSequenceOfTests) {
    const SortCase& c = GetParam();
    // Every field tells the old slot, so a slot that did not move whole shows.
    for (int k = 0; k < 3; ++k) {
        const auto tag = static_cast<float>(k);
        g_tri[k] = {10 + tag, c.y[k], 20 + tag, 30 + tag, 40 + tag};
    }
    sort_triangle_y();
    for (int k = 0; k < 3; ++k) {
        const auto tag = static_cast<float>(c.from[k]);
        EXPECT_EQ(g_tri[k].x, 10 + tag) << "slot " << k;
        EXPECT_EQ(std::isnan(g_tri[k].y), std::isnan(c.y[c.from[k]])) << "slot " << k;
        if (!std::isnan(c.y[c.from[k]])) {
            EXPECT_EQ(g_tri[k].y, c.y[c.from[k]]) << "slot " << k;
        }
        EXPECT_EQ(g_tri[k].z, 20 + tag) << "slot " << k;
        EXPECT_EQ(g_tri[k].u, 30 + tag) << "slot " << k;
        EXPECT_EQ(g_tri[k].v, 40 + tag) << "slot " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Sort,
    ::testing::Values(SortCase{{5, 7, 9}, {0, 1, 2}},  // already sorted
                      SortCase{{9, 5, 7}, {1, 2, 0}},  // step 5
                      SortCase{{7, 7, 3}, {2, 1, 0}},  // step 4 only
                      SortCase{{3, 7, 3}, {2, 0, 1}},  // step 2, then step 3 between equal rows
                      SortCase{{5, 9, 7}, {0, 2, 1}},  // step 2
                      SortCase{{7, 5, 9}, {1, 0, 2}},  // step 3
                      SortCase{{9, 7, 5}, {2, 1, 0}},  // step 4
                      SortCase{{7, 9, 5}, {2, 0, 1}},  // step 6
                      SortCase{{7, 3, 7}, {1, 0, 2}}, SortCase{{7, 3, 3}, {2, 1, 0}},
                      SortCase{{3, 3, 3}, {0, 1, 2}},
                      // A comparison with NaN is never "greater", so every test on it holds.
                      SortCase{{kNaN, 5, 3}, {1, 0, 2}}, SortCase{{5, kNaN, 3}, {0, 1, 2}},
                      SortCase{{kNaN, kNaN, kNaN}, {0, 1, 2}}));

}  // namespace
