// Scene 8's loop pieces and the state they move, which scene8.cpp shares
// with the tests, so that its phases can be driven from a scripted song
// position. The sequence runs the scene through scenes/scene8.h alone.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "scenes/scene8.h"

constexpr int kCubeCorners = 8;
constexpr int kCubeFaces = 6;

extern const Vec3 g_cube_corners[kCubeCorners];    // edge 40, centred on the origin
extern const FlatQuad g_cube_faces[kCubeFaces];    // the six quads
extern Vec3 g_cube_moved[kCubeCorners];            // the corners of the cube being drawn, in the world: place_cube
extern Vec3 g_cube_view[kCubeCorners];             // the same in camera space: the tower's transform_to_view

struct Scene8State {
    float orbit;         // radians: the eye's angle around the tower, radius 240
    float wobble_y;      // radians: the eye's height, 50 sin of it
    float spread_angle;  // radians: the cubes' horizontal spacing, 80 sin of it + 130
    float wave_phase;    // radians: where the light bands lie on the picture
    int fade_out;        // counts during position 29: whole-frame darkening
};
extern Scene8State g_scene8;  // written by scene8_setup and scene8_per_tick

// g_frame cleared, the eye placed from orbit and wobble_y, and the tower at
// the current spacing drawn into it over a cleared depth buffer.
void draw_tower_on_black();
// 80 sin(spread_angle) + 130, so 50..210: the distance between neighbouring
// cube centres in a layer.
float tower_spacing(float spread_angle);
// Ten layers of a 3x3 grid of cubes, at heights 300 down to -330 in steps of
// 70, their centres spacing apart in x and z, through the current view matrix
// into g_frame and g_zbuffer (neither is cleared here).
void draw_tower(float spacing);
// g_cube_moved[i] = g_cube_corners[i] + (dx, dy, dz).
void place_cube(float dx, float dy, float dz);
// The six quads of g_cube_view through draw_flat_quads in the cube's colour.
void draw_cube();
// picture (64000 pixels) added into g_frame, saturating, with every byte of
// row r first darkened by -trunc(100 sin(p) - 100) (0..200, at least 0 after),
// where p starts at phase and grows by 0.2 a row. A plain form, one byte after
// another.
void add_wave_picture(const std::uint32_t* picture, float phase);
// add_wave_picture(picture, phase) over the drawing in g_frame, the trail's
// blend_with_prev and save_prev_frame, then fade_buffer(darkening, g_frame):
// shown, but never fed back into the trail. Those four steps are its plain
// form; the fast one is a single pass.
void add_wave_picture_to_trail(const std::uint32_t* picture, float phase, int darkening);
