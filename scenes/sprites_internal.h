// The plain forms of the glow adds of scenes/sprites.h, one pixel after
// another, each with its mapping in its name: what the tests hold the mapped
// adds to, and what scene 2's tests draw single flares with.
#pragma once

#include "scenes/sprites.h"

// The 64x64 g_sprite into g_frame at corner (x, y) behind depth, through the
// mapping the name lists, as add_mapped_sprite adds a sprite of that mapping.
void add_sprite_bgr(int x, int y, float depth);
void add_sprite_rgb(int x, int y, float depth);
void add_sprite_grb(int x, int y, float depth);

// Every second texel row and column of g_flare at corner (x, y), as
// add_mapped_flare adds a flare of that mapping.
void add_flare_bgr(int x, int y);
void add_flare_grb(int x, int y);
