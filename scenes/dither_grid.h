// The dithered cell grid that scenes 4, 5 and 7 draw through rasterizer C:
// sixteen grey levels shown as black and white glyphs. The plain forms of the
// expansions are in scenes/dither_grid_internal.h.
#pragma once

#include <cstdint>

constexpr int kTopLevel = 15;            // cell values run 0..15 from the environment map
constexpr int kDitherGlyphBytes = 1024;  // 4 rows of 256 glyphs
constexpr int kOverlayDark = 4;          // overlay pixels with every colour byte at most this let the dither show

// 256 glyphs of 8x4 pixels, byte 256*l + k = row l (0 top) of glyph k, bit 7
// the leftmost pixel, 1 white: the left four pixels show level k mod 16, the
// right four level k div 16. The embedded table.
extern const std::uint8_t (&g_dither_glyphs)[kDitherGlyphBytes];

// Every pixel of g_frame from g_cell_shade: cell pair (2j, 2j+1) of cell row i
// is glyph left + 16*right at frame columns 8j..8j+7, rows 4i..4i+3, white or
// black in blue, green and red; the fourth bytes stay. Cells must hold 0..15.
void expand_cells_dithered();
// expand_cells_dithered, then g_texture as a 320x200 picture over g_frame,
// in one pass: the picture's pixels with a colour byte above kOverlayDark
// replace the frame's blue, green and red.
void expand_cells_under_picture();
// Every cell value less amount (>= 0), at least 0.
void darken_cells(int amount);
// g_cell_shade to 0 and g_cell_depth to 0.0: an empty grid before a frame's meshes.
void clear_cell_grid();
// The first 80 cells to 0: the top grid row, which only triangles reaching
// above the grid can touch, shows black.
void clear_top_cell_row();
