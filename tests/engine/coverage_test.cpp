// The rules that decide which pixels (or cells) a triangle covers, side by side
// for the three rasterizers: first and last rows, span ends, the screen edges,
// culling before and after a near-plane split, and the depth test.

#include <cmath>
#include <limits>

#include "tests/engine/raster_fixture.h"
#include "engine/raster_internal.h"

namespace raster_test {
namespace {

constexpr int kNone = -1;

struct RowCase {
    float y0, y2;
    int first[3], last[3];  // textured, flat, cells; kNone: nothing drawn
};

const Target* const kTargets[3] = {&kTextured, &kFlat, &kCells};

class FirstAndLastRows : public Raster, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FirstAndLastRows, FollowTruncationOfTopAndBottom) {
    const RowCase& c = GetParam();
    for (int k = 0; k < 3; ++k) {
        const Target& t = *kTargets[k];
        clear_buffers();
        // A wide triangle with its tip at y0 and a flat bottom at y2.
        put_facing(t, {t.centre_x, c.y0}, {t.centre_x + 30, c.y2}, {t.centre_x - 30, c.y2});
        t.draw();
        const std::vector<int> rows = covered_rows(t);
        if (c.first[k] == kNone) {
            EXPECT_TRUE(rows.empty()) << t.name;
        } else {
            EXPECT_EQ(rows, range(c.first[k], c.last[k])) << t.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FirstAndLastRows,
    ::testing::Values(
        // Row trunc(y0) is never drawn, even for a whole y0.
        RowCase{5.0f, 10.0f, {6, 6, 6}, {10, 10, 10}}, RowCase{5.0f, 9.99f, {6, 6, 6}, {9, 9, 9}},
        RowCase{5.5f, 10.5f, {6, 6, 6}, {10, 10, 10}},
        // A top above the screen starts at row 0, the flat rasterizer at row 1.
        RowCase{-0.5f, 10.0f, {0, 1, 0}, {10, 10, 10}},
        RowCase{-3.0f, 10.0f, {0, 1, 0}, {10, 10, 10}},
        // A bottom between -1 and 0 truncates to row 0, which is still drawn.
        RowCase{-20.0f, -0.5f, {0, kNone, 0}, {0, kNone, 0}},
        RowCase{-20.0f, -1.0f, {kNone, kNone, kNone}, {kNone, kNone, kNone}},
        // No height: nothing.
        RowCase{7.0f, 7.0f, {kNone, kNone, kNone}, {kNone, kNone, kNone}}));

struct SpanCase {
    float long_x, short_x;
    int first, last;  // last < first: nothing in the row
};

constexpr int kRow = 20;

void expect_span(const Target& t, const SpanCase& c) {
    clear_buffers();
    put_row_triangle(t, kRow, {c.long_x, 0}, {c.short_x, 0});
    t.draw();
    EXPECT_EQ(covered_columns(t, kRow), range(c.first, c.last))
        << t.name << ": long edge at " << c.long_x << ", short at " << c.short_x;
}

class TexturedSpan : public Raster, public ::testing::WithParamInterface<SpanCase> {};
TEST_P(TexturedSpan, HasTruncOfWidthPlusOnePixels) {
    expect_span(kTextured, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Ends, TexturedSpan,
    ::testing::Values(SpanCase{10.5f, 20.2f, 10, 19}, SpanCase{20.2f, 10.5f, 10, 19},
                      // trunc(10.3) + 1 = 11 pixels, not trunc(20.5) - trunc(10.2) + 1.
                      SpanCase{10.2f, 20.5f, 10, 20}, SpanCase{20.5f, 10.2f, 10, 20},
                      // Equal whole parts: the long-edge point is the left end, one pixel.
                      SpanCase{5.7f, 5.2f, 5, 5}, SpanCase{-5.5f, 20.5f, 0, 20},
                      SpanCase{10.5f, 400.0f, 10, 318}, SpanCase{0.0f, 400.0f, 0, 319},
                      SpanCase{-40.0f, -2.0f, 0, -1}, SpanCase{330.0f, 320.5f, 0, -1}));

class FlatSpan : public Raster, public ::testing::WithParamInterface<SpanCase> {};
TEST_P(FlatSpan, RunsFromTheTruncatedLeftEndUpToTheTruncatedRightEnd) {
    expect_span(kFlat, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Ends, FlatSpan,
    ::testing::Values(SpanCase{10.5f, 20.2f, 10, 19}, SpanCase{20.2f, 10.5f, 10, 19},
                      SpanCase{10.2f, 20.5f, 10, 19}, SpanCase{5.7f, 5.2f, 0, -1},
                      SpanCase{-5.5f, 20.5f, 0, 19}, SpanCase{10.5f, 400.0f, 10, 318},
                      SpanCase{0.0f, 400.0f, 0, 318}));

class CellSpan : public Raster, public ::testing::WithParamInterface<SpanCase> {};
TEST_P(CellSpan, RunsFromTruncLeftUpToTruncRight) {
    expect_span(kCells, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Ends, CellSpan,
    ::testing::Values(SpanCase{10.5f, 20.2f, 10, 19}, SpanCase{20.2f, 10.5f, 10, 19},
                      SpanCase{10.2f, 20.5f, 10, 19}, SpanCase{10.2f, 10.8f, 0, -1},
                      SpanCase{5.7f, 5.2f, 0, -1}, SpanCase{-5.5f, 20.5f, 0, 19},
                      SpanCase{10.5f, 100.0f, 10, 78}, SpanCase{0.0f, 100.0f, 0, 78}));

// Past the middle corner's row the short-edge point is the middle corner itself
// while the row's whole part is that of the corner: for a corner at -0.5 that
// is row 0, not a point on the lower edge.
TEST_F(Raster, RowOfTheMiddleCornerEndsAtTheCornerItself) {
    for (const Target* target : {&kTextured, &kCells}) {
        const Target& t = *target;
        clear_buffers();
        put_facing(t, {0, -20}, {30.7f, -0.5f}, {-50, 3});
        t.draw();
        // The lower edge would end the row at column 19.
        EXPECT_EQ(covered_columns(t, 0), range(0, t.columns == 80 ? 29 : 30)) << t.name;
    }
}

// A triangle above row 0 whose bottom lies between -1 and 0 still draws row 0
// (trunc(y2) = 0), where its ends lie on the edges extended past the corners:
// corners all left of column 0 (or right of the last column) can reach into
// it. The right-hand triangles mirror the left-hand ones.
TEST_F(Raster, RowZeroPastTheCornersOfATriangleBesideTheScreenIsDrawn) {
    using Covered = std::pair<int, int>;  // row, column
    const struct {
        const Target* target;
        Corner a, b, c;
        std::vector<Covered> covered;
    } cases[] = {
        // The long edge's end in row 0 is at 0.67, 318.33; the short edge's is corner b.
        {&kTextured, {-8, -2}, {-4, -0.75f}, {-1.5f, -0.5f}, {{0, 0}}},
        {&kTextured, {327, -2}, {323, -0.75f}, {320.5f, -0.5f}, {{0, 318}}},
        // The flat rasterizer never draws row 0.
        {&kFlat, {-8, -2}, {-4, -0.75f}, {-1.5f, -0.5f}, {}},
        // Long edge at 1.07 and 77.93: cells run up to the right end's column.
        {&kCells, {-8, -2}, {-4, -0.75f}, {-1.2f, -0.5f}, {{0, 0}}},
        {&kCells, {87, -2}, {83, -0.75f}, {80.2f, -0.5f}, {{0, 77}, {0, 78}}},
    };
    for (const auto& c : cases) {
        const Target& t = *c.target;
        clear_buffers();
        put_facing(t, c.a, c.b, c.c);
        t.draw();
        std::vector<Covered> covered;
        for (int r = 0; r < t.rows; ++r)
            for (const int column : covered_columns(t, r)) covered.push_back({r, column});
        EXPECT_EQ(covered, c.covered) << t.name << " from column " << c.a.x;
    }
}

// A triangle far larger than the screen: every rasterizer's own edges show.
TEST_F(Raster, ScreenFillingTriangleCoversExactlyTheDrawableArea) {
    struct Expected {
        const Target* target;
        int first_row, last_column;
    } cases[] = {{&kTextured, 0, 319}, {&kFlat, 1, 318}, {&kCells, 0, 78}};
    for (const Expected& e : cases) {
        const Target& t = *e.target;
        clear_buffers();
        put_facing(t, {-2000, -1000}, {2000, -1000}, {0, 3000});
        t.draw();
        EXPECT_EQ(covered_count(t), (t.rows - e.first_row) * (e.last_column + 1)) << t.name;
        for (int r = e.first_row; r < t.rows; ++r)
            ASSERT_EQ(covered_columns(t, r), range(0, e.last_column)) << t.name << " row " << r;
    }
}

// Corner z values (camera space, D = 256: the near plane is z = -255) and
// whether the clockwise triangle draws anything.
struct NearCase {
    const char* what;
    float z[3];
    bool draws;
};

class NearPlane : public Raster, public ::testing::WithParamInterface<NearCase> {};

TEST_P(NearPlane, ClipsAndStillCullsByWinding) {
    const NearCase& c = GetParam();
    for (const Target* target : kTargets) {
        const Target& t = *target;
        // Camera points (not screen positions) facing the viewer, around the
        // view axis, which meets the triangle in front of the plane whenever
        // one corner is: the centre is drawn whatever the clip keeps.
        const float s = t.columns == 80 ? 10.0f : 40.0f;
        const TriVertex corners[3] = {
            {0, -s, c.z[0], 5, 5}, {s, 2 * s, c.z[1], 9, 5}, {-s, 2 * s, c.z[2], 7, 9}};
        for (const bool reversed : {false, true}) {
            clear_buffers();
            g_tri[0] = corners[0];
            g_tri[1] = corners[reversed ? 2 : 1];
            g_tri[2] = corners[reversed ? 1 : 2];
            t.draw();
            const bool centre =
                t.covered(static_cast<int>(t.centre_y) + 1, static_cast<int>(t.centre_x));
            EXPECT_EQ(covered_count(t) > 0, c.draws && !reversed)
                << t.name << ", " << c.what << (reversed ? ", reversed" : "");
            EXPECT_EQ(centre, c.draws && !reversed) << t.name << ", " << c.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NearPlane,
                         ::testing::Values(NearCase{"all in front", {0, 0, 0}, true},
                                           NearCase{"one corner on the plane", {-255, 0, 0}, true},
                                           NearCase{"slot 0 behind", {-300, 0, 0}, true},
                                           NearCase{"slot 1 behind", {0, -300, 0}, true},
                                           NearCase{"slot 2 behind", {0, 0, -300}, true},
                                           NearCase{"slots 1 and 2 behind", {0, -290, -290}, true},
                                           NearCase{"slots 0 and 2 behind", {-290, 0, -290}, true},
                                           NearCase{"slots 0 and 1 behind", {-290, -290, 0}, true},
                                           NearCase{"all behind", {-300, -256, -255.5f}, false}));

// Equal depth draws over; a nearer stored depth keeps the pixel.
TEST_F(Raster, EqualDepthDrawsOverAndNearerDepthKeeps) {
    const Corner a = {20, 5, 3, 4}, b = {60, 5, 3, 4}, c = {20, 40, 3, 4};
    // Textured: the second draw samples texel column 9 instead of 3.
    put_facing(kTextured, a, b, c);
    draw_a();
    put_facing(kTextured, {20, 5, 9, 4}, {60, 5, 9, 4}, {20, 40, 9, 4});
    draw_a();
    EXPECT_EQ(frame_pixel(10, 25), kFourthByte | (texel_at(9, 4) & 0xFFFFFFu));
    g_zbuffer[10 * 320 + 26] = 1.0f;
    put_facing(kTextured, a, b, c);
    draw_a();
    EXPECT_EQ(frame_pixel(10, 25), kFourthByte | (texel_at(3, 4) & 0xFFFFFFu));
    EXPECT_EQ(frame_pixel(10, 26), kFourthByte | (texel_at(9, 4) & 0xFFFFFFu));
    EXPECT_EQ(g_zbuffer[10 * 320 + 26], 1.0f);

    // Flat: a second colour over the first.
    clear_buffers();
    put_facing(kFlat, a, b, c);
    draw_flat_triangle(10, 20, 30, 1);
    put_facing(kFlat, a, b, c);
    draw_flat_triangle(40, 50, 60, 1);
    EXPECT_EQ(frame_pixel(10, 25), kFourthByte | 0x3C3228u);
    g_zbuffer[10 * 320 + 26] = 1.0f;
    put_facing(kFlat, a, b, c);
    draw_flat_triangle(10, 20, 30, 1);
    EXPECT_EQ(frame_pixel(10, 25), kFourthByte | 0x1E140Au);
    EXPECT_EQ(frame_pixel(10, 26), kFourthByte | 0x3C3228u);

    // Cells: of two coplanar surfaces the one drawn later shows.
    const Corner ca = {10, 5, 3, 4}, cb = {40, 5, 3, 4}, cc = {10, 30, 3, 4};
    put_facing(kCells, ca, cb, cc);
    draw_c();
    put_facing(kCells, {10, 5, 9, 4}, {40, 5, 9, 4}, {10, 30, 9, 4});
    draw_c();
    EXPECT_EQ(g_cell_shade[10 * 80 + 15], 9);
    g_cell_depth[10 * 80 + 16] = 1.0f;
    put_facing(kCells, ca, cb, cc);
    draw_c();
    EXPECT_EQ(g_cell_shade[10 * 80 + 15], 3);
    EXPECT_EQ(g_cell_shade[10 * 80 + 16], 9);
    EXPECT_EQ(g_cell_depth[10 * 80 + 16], 1.0f);
}

}  // namespace
}  // namespace raster_test
