// Scene 2's loop pieces and the state they move, which scene2.cpp shares
// with the tests, so that its phases can be driven from a scripted song
// position. The sequence runs the scene through scenes/scene2.h alone.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "scenes/scene2.h"
#include "scenes/sprites.h"

constexpr int kSpherePoints = 1024;  // 32 meridians of 32 points

extern Vec3 g_sphere_unit[kSpherePoints];    // unit sphere, meridian m point l at m*32 + l: build_unit_sphere
extern Vec3 g_sphere_points[kSpherePoints];  // the unit points at one sphere's rippling radius: shape_sphere_*
extern Vec3 g_sphere_turned[kSpherePoints];  // g_sphere_points after the object rotation: the flares' input

struct Scene2State {
    int intro_level;           // counts from the start: fades the backdrop in
    int flare_level;           // counts once intro_level is 255: fades the flares in
    int fade_out;              // counts while the song is past position 7
    float wobble;              // radians: ripple phase of both spheres
    std::uint8_t band_phase_1; // 0..249: scroll position of the upper band
    std::uint8_t band_phase_2; // 0..249: of the lower band, two steps a tick
    float angle_x;             // radians: both spheres' turn about x
    float angle_y;             // radians: about y
    float angle_z;             // radians: about z
};
extern Scene2State g_scene2;  // written by scene2_setup and scene2_per_tick

// The four layouts of scene 2's frame, in the order they are tried.
enum class Scene2Layout { closing, intro, flare_fade_in, main };

Scene2Layout scene2_layout();  // from g_music_pos and the counters

void build_flare();
void build_unit_sphere();
// g_sphere_points from g_sphere_unit, each point at radius R + A (sin p + sin q)
// where p starts at phase and q at 0 and both step along the points.
void shape_sphere_large(float phase);  // R 80, A 30
void shape_sphere_small(float phase);  // R 50, A 20
// Project every point of g_sphere_turned and add one 8x8 flare there.
void draw_flares_bgr();
void draw_flares_grb();
// Their plain form, one point after another, with the flare mapped: point v
// is skipped unless v.z > 1 - d (d = g_view_dist), else it gets a flare at
// corner trunc(v.x d / (d + v.z) + 152), trunc(v.y d / (d + v.z) + 92).
void draw_flares_plain(const MappedFlare& flare);
// Adds rows 0..13 of the 256x20 strip in g_prev_frame to screen rows row..row+13,
// strip column phase+1+c (wrapping after 249) at screen column c.
void add_strip_band(std::uint8_t phase, int row);
// Its plain form, one pixel after another: for each row, t = phase; for each
// screen column t = t + 1 (8-bit), 0 if above 249, and strip texel t's blue,
// green and red added to the frame pixel with saturation.
void add_strip_band_plain(std::uint8_t phase, int row);
