// The window's own small font for its overlay: 5x7 glyphs of the letters
// (drawn as capitals), digits and the few signs the player writes.
#pragma once

#include <cstdint>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Row r of c's glyph, bit 4 the leftmost pixel; a sign it has no glyph for
// draws as a blank.
std::uint8_t overlay_glyph_row(char c, int r);
