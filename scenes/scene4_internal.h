// Scene 4's loop pieces and the state they move, which scene4.cpp shares
// with the tests, so that its phases can be driven from a scripted song
// position. The sequence runs the scene through scenes/scene4.h alone.
#pragma once

#include "scenes/scene4.h"

struct Scene4State {
    float orbit;     // radians: eye and target around the ring
    float wobble_x;  // radians: the eye's sideways wobble
    float wobble_y;  // radians: its wobble along y
    float spin;      // radians: the picture's roll
    float angle_x;   // radians: every sphere's turn about x
    float angle_y;   // radians: about y
    float angle_z;   // radians: about z
    float ring_dim;  // 16.0 down to 0.0: levels taken off the ring's cells
    int flash;       // 255 down by 4 to 0: whole-frame brightening
    int fade_out;    // counts from position 19 row 21: whole-frame darkening
};
extern Scene4State g_scene4;  // written by scene4_setup and scene4_per_tick
