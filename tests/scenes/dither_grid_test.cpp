// The dithered grid: the glyph table against its rule, the expansion of cell
// pairs into pixels, the overlay's threshold, and the grid and frame steps.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"
#include "scenes/dither_grid_internal.h"
#include "tests/scenes/frame_probe.h"

namespace {

// Row l of level n's 4x4 pattern, left pixel in bit 3: the table the glyphs
// are built from, written out again here.
constexpr std::uint8_t kPattern[16][4] = {
    {0b0000, 0b0000, 0b0000, 0b0000}, {0b0000, 0b0100, 0b0000, 0b0001}, {0b0000, 0b0101, 0b0000, 0b0001},
    {0b0000, 0b0101, 0b0000, 0b0101}, {0b0000, 0b0101, 0b0010, 0b0101}, {0b0000, 0b0101, 0b1010, 0b0101},
    {0b0010, 0b0101, 0b1010, 0b0101}, {0b1010, 0b0101, 0b1010, 0b0101}, {0b1010, 0b0101, 0b1110, 0b0101},
    {0b1011, 0b0101, 0b1110, 0b0101}, {0b1011, 0b0101, 0b1111, 0b0101}, {0b1111, 0b0101, 0b1111, 0b0101},
    {0b1111, 0b0101, 0b1111, 0b1101}, {0b1111, 0b0111, 0b1111, 0b1101}, {0b1111, 0b1111, 0b1111, 0b1101},
    {0b1111, 0b1111, 0b1111, 0b1111}};

// In the index k the low four bits are the left cell's level and the high four bits the right
// cell's, while in the glyph byte the left cell has the high half. For k = 1 and row 1 that gives
// 0b0100 * 16 + 0 = 0x40.
TEST(DitherGlyphs, EveryByteIsTheLeftCellsPatternRowBesideTheRightCells) {
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(g_dither_glyphs[256 * l + k], kPattern[k % 16][l] * 16 + kPattern[k / 16][l])
                << "row " << l << " glyph " << k;
}

// The count n + 1 holds only from level 1: level 0 is all black and level 1 already lights two
// pixels, so level 15 reaches all 16. The AND proves that a pixel once white stays white at every
// higher level.
TEST(DitherGlyphs, EachLevelAddsOneWhitePixelToTheOneBefore) {
    for (int n = 1; n < 16; ++n) {
        int white = 0;
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(kPattern[n][l] & kPattern[n - 1][l], kPattern[n - 1][l]) << "level " << n << " row " << l;
            white += __builtin_popcount(kPattern[n][l]);
        }
        EXPECT_EQ(white, n + 1) << "level " << n;
    }
}

// Each test starts with all cells at level 0 and a frame that is neither black nor white, so a
// pixel the expansion fails to write is reported by row_bits.
class Expansion : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_cell_shade, 0, sizeof g_cell_shade);
        // A fourth byte in every pixel and colour the expansion must replace.
        fill_pixels(g_frame.pixels, pixel_word(12, 34, 56, 0x5A));
    }
    // '1' for a white pixel, '0' for black, of frame row y from column x.
    static std::string row_bits(int x, int y, int count) {
        std::string bits;
        for (int p = 0; p < count; ++p) {
            const std::uint32_t word = g_frame.pixels[y * kFrameWidth + x + p];
            // EXPECT, because a fatal ASSERT needs a function returning void. A pixel of another
            // colour is reported here and still counts as '1' below.
            EXPECT_TRUE((word & 0xFFFFFFu) == 0 || (word & 0xFFFFFFu) == 0xFFFFFFu) << std::hex << word;
            EXPECT_EQ(word >> 24, 0x5Au) << "the fourth byte stays";
            bits += (word & 0xFFFFFFu) != 0 ? '1' : '0';
        }
        return bits;
    }
};

TEST_F(Expansion, LevelOneBesideLevelZeroGivesTwoWhitePixelsOnTheLeft) {
    // Cells 24 (level 1) and 25 (level 0) of cell row 7: frame columns 96..103, rows 28..31.
    g_cell_shade[7 * 80 + 24] = 1;
    expand_cells_dithered();
    // Cell 24 is even and so the left of its pair: glyph 1 + 16 * 0 = 1, whose four rows are 0x00,
    // 0x40, 0x00 and 0x10.
    EXPECT_EQ(row_bits(96, 28, 8), "00000000");
    EXPECT_EQ(row_bits(96, 29, 8), "01000000");
    EXPECT_EQ(row_bits(96, 30, 8), "00000000");
    EXPECT_EQ(row_bits(96, 31, 8), "00010000");
    // Nothing else of the frame is white.
    int white = 0;
    // A pixel left at the fill colour would count here too, so a sum of 2 also shows that the
    // whole frame was written.
    for (const std::uint32_t word : g_frame.pixels) white += (word & 0xFFFFFFu) != 0;
    EXPECT_EQ(white, 2);
}

// Neighbours in a row differ by one level, and the 3r shift makes the left cell's level even in
// even rows and odd in odd ones.
TEST_F(Expansion, EveryCellShowsItsOwnLevelsPatternInItsOwnBlock) {
    // Cell (c, r) holds (c + 3r) mod 16: every level on both sides of a pair.
    for (int r = 0; r < kCellRows; ++r)
        for (int c = 0; c < kCellColumns; ++c) g_cell_shade[r * 80 + c] = static_cast<std::uint8_t>((c + 3 * r) % 16);
    expand_cells_dithered();
    for (int r = 0; r < kCellRows; ++r)
        for (int c = 0; c < kCellColumns; ++c)
            for (int l = 0; l < 4; ++l) {
                std::string want;
                // Bit 3 is the leftmost pixel, so p runs downwards to match the order of row_bits.
                for (int p = 3; p >= 0; --p) want += (kPattern[(c + 3 * r) % 16][l] >> p & 1) ? '1' : '0';
                ASSERT_EQ(row_bits(4 * c, 4 * r + l, 4), want) << "cell " << c << ", " << r << " row " << l;
            }
}

TEST(ExpansionDeath, ACellAboveFifteenIsCaughtWhereAssertsAreOn) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are off in this build";
#else
    // The threadsafe style starts the test program afresh for the dying child instead of going on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::memset(g_cell_shade, 0, sizeof g_cell_shade);
    // The 16 stays in this cell after the test, so a later test that expands the cells must set
    // them first.
    g_cell_shade[1234] = 16;
    EXPECT_DEATH(expand_cells_dithered(), "");
#endif
}

struct OverlayCase {
    int blue, green, red;
    bool copied;
};

TEST(OverlayPicture, APixelWithAnyColourByteAboveFourCovers) {
    // The limit is strict, 5 covers and 4 does not, and each byte is judged alone: {4, 4, 4} stays
    // uncovered although its sum is 12.
    const OverlayCase cases[] = {{8, 0, 0, true}, {0, 5, 0, true}, {0, 0, 255, true},
                                 {4, 4, 4, false}, {0, 0, 0, false}, {0, 4, 1, false}};
    for (const OverlayCase& c : cases) {
        // The picture's fourth byte, 0x77, is well above the limit but must neither make a pixel
        // cover nor reach the frame, which keeps its own 0x11.
        fill_pixels(g_texture, pixel_word(c.blue, c.green, c.red, 0x77));
        fill_pixels(g_frame.pixels, pixel_word(255, 255, 255, 0x11));
        overlay_picture();
        const std::uint32_t want =
            c.copied ? pixel_word(c.blue, c.green, c.red, 0x11) : pixel_word(255, 255, 255, 0x11);
        EXPECT_EQ(g_frame.pixels[0], want) << c.blue << ", " << c.green << ", " << c.red;
        EXPECT_EQ(g_frame.pixels[kFramePixels - 1], want);
    }
}

TEST(OverlayPicture, ReadsTheFirst64000PixelsAsAFrame) {
    std::memset(g_texture, 0, sizeof g_texture);
    fill_pixels(g_frame.pixels, 0);
    // Both words are above the limit, so they would show wherever they landed in the frame.
    g_texture[kFramePixels - 1] = pixel_word(9, 9, 9);
    g_texture[kFramePixels] = pixel_word(9, 9, 9);  // beyond the picture
    overlay_picture();
    EXPECT_EQ(g_frame.pixels[kFramePixels - 1], pixel_word(9, 9, 9));
    EXPECT_EQ(g_frame.pixels[0], 0u);
}

struct DarkenCase {
    int level;
    float ring_dim;
    int result;
};

TEST(DarkenCells, LowersByTheTruncatedAmountAndStopsAtZero) {
    // 14.99 is cut to 14 and leaves 1, where rounding would leave 0. 3 less 16 must stop at 0, not
    // wrap round to 243 in the byte.
    const DarkenCase cases[] = {{3, 16.0f, 0}, {3, 0.5f, 3}, {15, 14.99f, 1}, {15, 0.0f, 15}, {0, 3.0f, 0}};
    for (const DarkenCase& c : cases) {
        std::memset(g_cell_shade, c.level, sizeof g_cell_shade);
        darken_cells(trunc_to_int(c.ring_dim));
        EXPECT_EQ(g_cell_shade[0], c.result) << c.level << " under " << c.ring_dim;
        EXPECT_EQ(g_cell_shade[kCellCount - 1], c.result);
    }
}

TEST(BrightenFrame, RaisesEveryByteFourthIncludedAndSaturates) {
    fill_pixels(g_frame.pixels, pixel_word(0, 100, 200, 250));
    // 200 + 55 just reaches 255, and 250 + 55 = 305 is held there without a carry into a
    // neighbouring byte.
    brighten_frame(55);
    for (int i : {0, kFramePixels - 1}) EXPECT_EQ(g_frame.pixels[i], pixel_word(55, 155, 255, 255));
    brighten_frame(0);
    EXPECT_EQ(g_frame.pixels[0], pixel_word(55, 155, 255, 255));
    // An amount too large for a byte must still saturate; cut to eight bits, 300 would be 44 and
    // blue would end at 99.
    brighten_frame(300);
    for (int i : {0, kFramePixels / 2, kFramePixels - 1}) EXPECT_EQ(g_frame.pixels[i], pixel_word(255, 255, 255, 255));
}

}  // namespace
