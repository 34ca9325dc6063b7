// Rasterizer A's own rules: what each pixel samples. Spans of 16 pixels with
// exact division at their ends and 8.8 fixed-point steps between, texel wrap,
// the values at a clipped left end, and the corners it skips.

#include "tests/engine/raster_fixture.h"

namespace raster_test {
namespace {

constexpr int kRow = 30;

// The texel column each pixel of row kRow sampled, for the covered columns.
std::vector<int> sampled_columns() {
    std::vector<int> columns;
    for (const int c : covered_columns(kTextured, kRow)) {
        const std::uint32_t p = frame_pixel(kRow, c);
        EXPECT_EQ(p & 0xFF000000u, kFourthByte) << "column " << c;
        columns.push_back(static_cast<int>(p & 0xFF));
    }
    return columns;
}

// u runs linearly (z is constant) from u_left at column 10.0 with slope
// u_per_pixel; the span has trunc(right - 10) + 1 pixels.
void draw_u_ramp(float right, float u_left, float u_per_pixel) {
    put_row_triangle(kTextured, kRow, {10.0f, 0, u_left, 0},
                     {right, 0, u_left + (right - 10.0f) * u_per_pixel, 0});
    draw_a();
}

TEST_F(Raster, FullSpanStepsByTheWholeTexelChangeTimes16FromTheTruncatedStart) {
    // u from 0.7 by 8.9 per 16 pixels: Uf starts at 0 (the fraction dropped),
    // steps trunc(8.9) * 16 = 128, half a texel per pixel; trunc(16 * 8.9) = 142
    // would reach column 8 at the last pixel.
    draw_u_ramp(25.5f, 0.7f, 8.9f / 16.0f);
    EXPECT_EQ(sampled_columns(),
              (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}));
}

TEST_F(Raster, SeventeenthPixelStartsALastSpanAtTheExactlyDividedEnd) {
    // One full span, then a last span of one pixel starting from u = 9.6 exactly
    // divided: column 9, where the fixed-point steps would have reached 8.
    draw_u_ramp(26.5f, 0.7f, 8.9f / 16.0f);
    EXPECT_EQ(sampled_columns(),
              (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 9}));
}

TEST_F(Raster, LastSpanStepsByItsOwnChangePerPixel) {
    // Ten pixels, u from 3.0 by 1.5 per pixel: the last span's step is
    // trunc(256 * 1.5) = 384, so the fraction accumulates.
    draw_u_ramp(19.5f, 3.0f, 1.5f);
    EXPECT_EQ(sampled_columns(), (std::vector<int>{3, 4, 6, 7, 9, 10, 12, 13, 15, 16}));
}

TEST_F(Raster, PerspectiveIsExactAtSpanStartsAndLinearBetween) {
    // Depth grows to the right, from z = 0 at column 10 to z = 600 at 50, and
    // u from 0 to 200. Spans start at pixels 0, 16 and 32 with the exactly
    // divided u; in between, u steps linearly and stays between its span's ends.
    put_row_triangle(kTextured, kRow, {10.0f, 0, 0, 0, 0}, {50.0f, 0, 200, 0, 600});
    draw_a();
    const std::vector<int> columns = sampled_columns();
    ASSERT_EQ(columns.size(), 41u);
    const auto exact = [](int pixel) {
        const double s = pixel / 40.0, w0 = 1 / 256.0, w1 = 1 / 856.0;
        return s * 200 * w1 / ((1 - s) * w0 + s * w1);
    };
    for (const int start : {0, 16, 32}) EXPECT_EQ(columns[start], static_cast<int>(exact(start)));
    for (int i = 1; i < 41; ++i) EXPECT_LE(columns[i - 1], columns[i]) << "pixel " << i;
    // Mid-span the linear steps run ahead of the curve, which bends upwards.
    EXPECT_GT(columns[8], static_cast<int>(exact(8)));
}

struct WrapCase {
    float u, v;
    int column, row;
};

class TexelWrap : public Raster, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TexelWrap, MasksTheArithmeticallyShiftedCoordinate) {
    const WrapCase& c = GetParam();
    put_facing(kTextured, {20, 10, c.u, c.v}, {60, 10, c.u, c.v}, {20, 50, c.u, c.v});
    draw_a();
    ASSERT_GT(covered_count(kTextured), 0);
    for (int r = 0; r < 200; ++r)
        for (const int col : covered_columns(kTextured, r))
            ASSERT_EQ(frame_pixel(r, col), kFourthByte | (texel_at(c.column, c.row) & 0xFFFFFFu))
                << "row " << r << " column " << col;
}

INSTANTIATE_TEST_SUITE_P(
    Coordinates, TexelWrap,
    ::testing::Values(WrapCase{260.0f, 3.0f, 4, 3}, WrapCase{-1.0f, 3.0f, 255, 3},
                      WrapCase{-0.5f, 3.0f, 0, 3}, WrapCase{3.0f, -1.0f, 3, 255},
                      WrapCase{3.0f, 513.9f, 3, 1}, WrapCase{-256.0f, -257.0f, 0, 255}));

TEST_F(Raster, ClippedLeftEndStartsWithItsValuesAdvanced) {
    // u = column + 100 at the corners: after the clip at column 0 the values
    // are 5.5 pixels' worth further on, so column c samples texel 100 + c.
    put_row_triangle(kTextured, kRow, {-5.5f, 0, 94.5f, 7}, {26.5f, 0, 126.5f, 7});
    draw_a();
    EXPECT_EQ(sampled_columns(), range(100, 126));
}

TEST_F(Raster, OnePixelRowTakesTheLongEdgeValues) {
    // Long-edge point 5.7, short-edge point 5.2: one pixel at column 5 with
    // the long edge's u.
    put_row_triangle(kTextured, kRow, {5.7f, 0, 40, 7}, {5.2f, 0, 90, 7});
    draw_a();
    EXPECT_EQ(sampled_columns(), (std::vector<int>{40}));
}

TEST_F(Raster, CoincidentCornersDrawNothing) {
    // Any two corners at the same screen point: skipped before the area test,
    // which the zero area would pass.
    const Corner a = {20, 10, 1, 1}, b = {60, 50, 1, 1};
    const Corner shapes[3][3] = {{a, a, b}, {b, a, a}, {a, b, a}};
    for (const auto& shape : shapes) {
        put(kTextured, shape[0], shape[1], shape[2]);
        draw_a();
    }
    EXPECT_EQ(covered_count(kTextured), 0);
}

}  // namespace
}  // namespace raster_test
