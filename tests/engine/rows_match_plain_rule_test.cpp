// perspective_row_fast works out eight rows' ends side by side; each lane must
// give what its plain twin perspective_row_plain gives for that row, to the bit: on
// random triangles and on those whose corners share rows, sit on whole rows,
// or are not numbers or beyond any row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "tests/support/xorshift.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_lanes_match(const PerspectiveSetup& setup, float first_row, float last_row, float right_edge,
                        const char* name);

// Every row of the triangle in the frame (bottom_row 199, right_edge 319) or
// the cell grid (49, 79), eight at a time, against perspective_row_plain; in both
// windings, so that one of them is drawn.
void expect_rows_match(const TriVertex (&corners)[3], float bottom_row, float right_edge, const char* name) {
    for (const bool reversed : {false, true}) {
        g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
        PerspectiveSetup setup;
        if (!set_up_perspective(&setup)) continue;
        const float last_row = std::fmin(static_cast<float>(trunc_to_int(g_tri[2].y)), bottom_row);
        expect_lanes_match(setup, first_fill_row(g_tri[0].y, 0.0f), last_row, right_edge, name);
    }
}

void expect_lanes_match(const PerspectiveSetup& setup, float first_row, float last_row, float right_edge,
                        const char* name) {
    for (float r = first_row; r <= last_row; r += 8.0f) {
        PerspectiveRows rows;
        const unsigned drawn = perspective_row_fast(setup, r, last_row, right_edge, &rows);
        for (int k = 0; k < 8; ++k) {
            const float row_k = r + static_cast<float>(k);
            PerspectiveRow one;
            const bool expected = row_k <= last_row && perspective_row_plain(setup, row_k, right_edge, &one);
            ASSERT_EQ(expected, (drawn >> k & 1) != 0) << name << " row " << row_k;
            if (!expected) continue;
            const float lane[5] = {rows.xl[k], rows.uwl[k], rows.vwl[k], rows.wl[k], rows.xr[k]};
            const float plain[5] = {one.xl, one.uwl, one.vwl, one.wl, one.xr};
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(same_bits(plain[i], lane[i]))
                    << name << " row " << row_k << " value " << i << ": " << plain[i] << " vs " << lane[i];
        }
    }
}

struct Corners {
    const char* name;
    float x[3], y[3];
};

// Projected corners.
const Corners kSpecial[] = {
    {"flat top", {10.0f, 200.0f, 90.0f}, {5.0f, 5.0f, 120.0f}},
    {"flat bottom", {100.0f, 250.0f, 20.0f}, {3.5f, 90.0f, 90.0f}},
    {"middle corner on a whole row", {160.0f, 300.0f, 10.0f}, {0.5f, 40.0f, 150.25f}},
    {"middle and last in one row", {160.0f, 300.0f, 10.0f}, {2.0f, 60.25f, 60.75f}},
    {"left of the screen", {-500.0f, 40.0f, -90.0f}, {-20.0f, 30.0f, 190.0f}},
    {"right of the right edge", {300.0f, 900.0f, 310.0f}, {1.0f, 50.0f, 99.0f}},
    {"a corner not a number", {10.0f, kNaN, 90.0f}, {5.0f, 50.0f, 120.0f}},
    {"an infinite corner", {10.0f, kInf, 90.0f}, {5.0f, 60.0f, 130.0f}},
    {"a row not a number", {10.0f, 200.0f, 90.0f}, {5.0f, kNaN, 120.0f}},
};

TEST(PerspectiveRows, EveryLaneMatchesTheOneRowRule) {
    g_view_dist = 80.0f;
    for (const Corners& c : kSpecial) {
        TriVertex corners[3];
        for (int k = 0; k < 3; ++k) {
            const auto f = static_cast<float>(k);
            corners[k] = {c.x[k], c.y[k], 10.0f * f - 20.0f, 7.0f * f, 100.0f - 30.0f * f};
        }
        expect_rows_match(corners, 199.0f, 319.0f, c.name);
        expect_rows_match(corners, 49.0f, 79.0f, c.name);
    }
    Xorshift32 random{2463534242u};
    for (int trial = 0; trial < 2000; ++trial) {
        const float reach = trial % 2 ? 400.0f : 60.0f;
        TriVertex corners[3];
        for (TriVertex& v : corners)
            v = {random.between(-reach, 320.0f + reach), random.between(-reach, 200.0f + reach),
                 random.between(-79.0f, 300.0f), random.between(-500.0f, 500.0f), random.between(-500.0f, 500.0f)};
        expect_rows_match(corners, 199.0f, 319.0f, "random");
    }
}

}  // namespace
