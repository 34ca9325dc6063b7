// Rasterizer B's own rules: the shade from the projected normal, the colour's
// low bytes, the shade kept for the second half of a quad, and where the
// back-face test draws the line.

#include <set>

#include "tests/engine/raster_fixture.h"
#include "engine/raster_internal.h"

namespace raster_test {
namespace {

constexpr std::uint32_t bgr(int blue, int green, int red) {
    return kFourthByte | static_cast<std::uint32_t>(red) << 16 |
           static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
}

std::set<std::uint32_t> drawn_colours() {
    std::set<std::uint32_t> colours;
    for (int r = 0; r < 200; ++r)
        for (const int c : covered_columns(kFlat, r)) colours.insert(frame_pixel(r, c));
    return colours;
}

TEST_F(Raster, FaceOnTriangleHasFullColourAndKeepsShadeOne) {
    g_face_shade = 0.25f;
    put_facing(kFlat, {20, 10, 0, 0, 40}, {90, 10, 0, 0, 40}, {20, 70, 0, 0, 40});
    draw_flat_triangle(58, 128, 54, 1);
    EXPECT_EQ(drawn_colours(), (std::set<std::uint32_t>{bgr(58, 128, 54)}));
    EXPECT_EQ(g_face_shade, 1.0f);
}

struct ColourCase {
    int blue, green, red;
    std::uint32_t pixel;
};

class KeptShade : public Raster, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(KeptShade, TruncatesEachLowByteTimesTheShade) {
    const ColourCase& c = GetParam();
    g_face_shade = 0.5f;
    put_facing(kFlat, {20, 10}, {90, 10}, {20, 70});
    draw_flat_triangle(c.blue, c.green, c.red, 0);
    EXPECT_EQ(drawn_colours(), (std::set<std::uint32_t>{c.pixel}));
    EXPECT_EQ(g_face_shade, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Colours, KeptShade,
                         ::testing::Values(ColourCase{58, 128, 54, bgr(29, 64, 27)},
                                           ColourCase{58 + 256, 128 - 256, 54 + 512,
                                                      bgr(29, 64, 27)},
                                           ColourCase{-1, 255, 256, bgr(127, 127, 0)},
                                           ColourCase{1, 3, 511, bgr(0, 1, 127)}));

// A quad whose corners are not in one plane: its two halves have different
// normals, so only the kept shade colours them alike.
void draw_quad(int first_new_shade, int second_new_shade) {
    const Corner a = {40, 20, 0, 0, 0}, b = {140, 20, 0, 0, 60}, c = {140, 120, 0, 0, 0},
                 d = {40, 120, 0, 0, 90};
    put(kFlat, a, b, c);
    draw_flat_triangle(80, 113, 89, first_new_shade);
    put(kFlat, a, c, d);
    draw_flat_triangle(80, 113, 89, second_new_shade);
}

TEST_F(Raster, SecondHalfOfAQuadReusesTheFirstHalfsShade) {
    draw_quad(1, 1);
    ASSERT_EQ(drawn_colours().size(), 2u) << "the halves' own shades must differ";
    clear_buffers();
    draw_quad(1, 0);
    EXPECT_EQ(drawn_colours().size(), 1u);
    EXPECT_GT(covered_count(kFlat), 90 * 90);
}

// new_shade is taken modulo 256 like the colours: 256 keeps the shade as 0
// does, 257 asks for a new one as 1 does.
TEST_F(Raster, NewShadeCountsOnlyItsLowByte) {
    const struct {
        int first, second;
        std::size_t colours;  // of the quad
    } cases[] = {{257, 256, 1}, {1, 512, 1}, {257, -256, 1}, {256, 256, 1}, {1, 257, 2}, {-255, 769, 2}};
    for (const auto& c : cases) {
        clear_buffers();
        g_face_shade = 0.5f;
        draw_quad(c.first & 0xFF, c.second & 0xFF);
        const std::vector<std::uint32_t> expected(g_frame.pixels, g_frame.pixels + kFramePixels);
        const float expected_shade = g_face_shade;
        clear_buffers();
        g_face_shade = 0.5f;
        draw_quad(c.first, c.second);
        EXPECT_EQ(drawn_colours().size(), c.colours) << c.first << ", " << c.second;
        EXPECT_EQ(std::memcmp(expected.data(), g_frame.pixels, kFrameBytes), 0) << c.first << ", " << c.second;
        EXPECT_EQ(g_face_shade, expected_shade) << c.first << ", " << c.second;
    }
}

TEST_F(Raster, BackFaceTestPassesZeroAndDropsNegative) {
    // Corners in one line on the screen but at different depths: nz = 0 is
    // drawn, so its shade 0 is kept.
    g_face_shade = 0.7f;
    put(kFlat, {20, 20, 0, 0, 0}, {60, 60, 0, 0, 50}, {100, 100, 0, 0, -30});
    draw_flat_triangle(58, 128, 54, 1);
    EXPECT_EQ(g_face_shade, 0.0f);
    // Counter-clockwise: dropped before the shade is taken.
    g_face_shade = 0.7f;
    put(kFlat, {20, 10}, {20, 70}, {90, 10});
    draw_flat_triangle(58, 128, 54, 1);
    EXPECT_EQ(g_face_shade, 0.7f);
    EXPECT_EQ(covered_count(kFlat), 0);
}

}  // namespace
}  // namespace raster_test
