// The glow sprites that scenes 1 and 3 add over their pictures, and the glow
// flares of scene 2. Their plain forms, one pixel after another, are in
// scenes/sprites_internal.h.
#pragma once

#include <cstdint>

#include "image/image.h"

// Which source byte (0 blue, 1 green, 2 red of a sprite pixel or flare texel)
// frame blue, green and red each get.
struct GlowChannels {
    int to_blue, to_green, to_red;
};

// A sprite is added in two steps, for many sprites of one mapping: g_sprite
// with its bytes moved once (and each row's stretch that is not black noted),
// then added at each corner. The add puts the 64x64 sprite into g_frame with
// its top-left corner at screen column x, row y, wherever g_zbuffer holds at
// most depth (1/(z + D), larger is nearer; the depth buffer is only read).
// Sums saturate per channel, the fourth byte of the frame stays, and rows and
// columns off the screen are clipped. The name of a mapping lists the sprite
// channels that frame blue, green and red get: bgr as stored, rgb with red
// and blue swapped, grb with blue <- green, green <- red, red <- blue. The
// plain form of the add reads g_sprite itself through the mapping's channels:
// the two agree while g_sprite stays as it was mapped.
struct MappedSprite {
    std::uint32_t pixels[kSpriteSide * kSpriteSide];
    std::uint8_t first_pixel[kSpriteSide], end_pixel[kSpriteSide];  // the row's columns that are not all black
    GlowChannels channels;  // the mapping
};
void map_sprite_bgr(MappedSprite* sprite);
void map_sprite_rgb(MappedSprite* sprite);
void map_sprite_grb(MappedSprite* sprite);
void add_mapped_sprite(const MappedSprite& sprite, int x, int y, float depth);

// ---- the glow flares of scene 2 -------------------------------------------------

constexpr int kFlareSide = 16;     // texels of g_flare per row and column

// 16x16 texels of 4 bytes (rows of 64 bytes): bytes 0, 1, 2 = 255 p^3, p^4,
// p^2 for p = sin(j pi/16) sin(i pi/16), byte 3 = 0; written by build_flare.
extern std::uint8_t g_flare[kFlareSide * kFlareSide * 4];

// A flare is added in two steps as well: its drawn texels, every second
// texel row and column of g_flare, with their bytes moved once, then added at
// each corner (x, y) with saturation and clipped to the screen; bgr adds
// texel bytes 0, 1, 2 to frame blue, green, red, grb adds bytes 1, 2, 0. The
// plain form of the add reads g_flare through the channels, as for the
// sprites.
constexpr int kFlareDrawn = kFlareSide / 2;  // every second texel row and column
struct MappedFlare {
    std::uint32_t rows[kFlareDrawn][kFlareDrawn];
    GlowChannels channels;  // the mapping
};
void map_flare_bgr(MappedFlare* flare);
void map_flare_grb(MappedFlare* flare);
void add_mapped_flare(const MappedFlare& flare, int x, int y);
