// The plain forms of the expansions of scenes/dither_grid.h, one pixel after
// another, which dither_grid.cpp runs where the build asks for them and the
// tests hold the fast forms to.
#pragma once

#include "scenes/dither_grid.h"

// expand_cells_dithered's: glyph byte b = g_dither_glyphs[256l + left +
// 16*right] for glyph row l, and pixel p of that row white if bit 7 - p of b
// is 1, else black.
void expand_cells_dithered_plain();
// g_texture as a 320x200 picture over g_frame: its pixels with a colour byte
// above kOverlayDark replace the frame's blue, green and red. After
// expand_cells_dithered_plain, the plain form of expand_cells_under_picture.
void overlay_picture();
