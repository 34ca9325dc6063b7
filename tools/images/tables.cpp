// The dither glyph table: 256 glyphs of 8 x 4 pixels for pairs of cells, built
// from the sixteen 4 x 4 patterns below (one more white pixel per level, each
// pattern containing the one before it).

#include "tools/images/image_gen.h"

namespace {

// kPatterns[n][row]: row of level n's pattern, left pixel in bit 3, 1 = white.
constexpr std::uint8_t kPatterns[16][4] = {
    {0b0000, 0b0000, 0b0000, 0b0000}, {0b0000, 0b0100, 0b0000, 0b0001},
    {0b0000, 0b0101, 0b0000, 0b0001}, {0b0000, 0b0101, 0b0000, 0b0101},
    {0b0000, 0b0101, 0b0010, 0b0101}, {0b0000, 0b0101, 0b1010, 0b0101},
    {0b0010, 0b0101, 0b1010, 0b0101}, {0b1010, 0b0101, 0b1010, 0b0101},
    {0b1010, 0b0101, 0b1110, 0b0101}, {0b1011, 0b0101, 0b1110, 0b0101},
    {0b1011, 0b0101, 0b1111, 0b0101}, {0b1111, 0b0101, 0b1111, 0b0101},
    {0b1111, 0b0101, 0b1111, 0b1101}, {0b1111, 0b0111, 0b1111, 0b1101},
    {0b1111, 0b1111, 0b1111, 0b1101}, {0b1111, 0b1111, 0b1111, 0b1111},
};

}  // namespace

std::vector<std::uint8_t> make_dither_glyphs() {
    // Byte 256 * row + k: glyph k's row; the left cell (k mod 16) in the high
    // nibble, the right cell (k div 16) in the low one.
    std::vector<std::uint8_t> glyphs(1024);
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 256; ++k)
            glyphs[std::size_t(256 * row + k)] =
                std::uint8_t(kPatterns[k % 16][row] * 16 + kPatterns[k / 16][row]);
    return glyphs;
}
