// Scene 5's loop pieces and the state they move, which scene5.cpp shares
// with the tests, so that its phases can be driven from a scripted song
// position. The sequence runs the scene through scenes/scene5.h alone.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "scenes/scene5.h"

constexpr int kThumbWidth = 80;   // one pixel for each 4x4 block of the frame
constexpr int kThumbHeight = 50;
constexpr int kThumbBytes = kThumbWidth * kThumbHeight * 4;
static_assert(kThumbBytes <= kPcxPixelBytes);

// 200 seam columns, one per screen row: left of it the colour render shows.
// Written once by find_row_edges; a row it finds no seam in keeps 0.
extern int g_split[kFrameHeight];
// 80x50 pixels of 4 bytes (blue, green, red, fourth), row by row: a sampled
// copy of the frame. It is the first 16000 bytes of g_pcx_pixels, free once
// the set-up's decoding is done. Written by sample_grid.
extern std::uint8_t* const g_thumb;

struct Scene5State {
    float angle_x;   // radians: the ring's turn about x
    float angle_y;   // radians: about y
    float angle_z;   // radians: about z
    float pulse;     // radians: phase of the pulsing picture's brightness
    int fade_level;  // 255 down to 0: whole-frame darkening at the start
};
extern Scene5State g_scene5;  // written by scene5_setup and scene5_per_tick

// For each row, the column of the first non-zero index of the 320x200
// picture in g_pcx_pixels into g_split; a row of zeros leaves its entry.
void find_row_edges();
// g_thumb pixel (c, r) = blue, green, red of g_frame pixel (4c, 4r).
void sample_grid();
// g_frame's blue, green, red at (x0 + c, y0 + r) = (frame + g_thumb) / 2,
// rounded down; the block must lie inside the frame.
void blend_thumbnail(int x0, int y0);
void blend_thumbnail_plain(int x0, int y0);  // its plain form, one byte after another
// Columns 0 .. g_split[y]-1 of each row from g_scratch into g_frame, with
// green and red exchanged; the fourth bytes stay.
void copy_left_swapped();
void copy_left_swapped_plain();  // its plain form, one pixel after another
// How far the pulsing picture is darkened: trunc(sin(pulse)*127 + 128), 1..255.
int pulse_fade_level(float pulse);
