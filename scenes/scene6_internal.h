// Scene 6's drawing steps, which scene6.cpp shares with the tests and the
// benchmarks, and its animation state, which the list of the demo's kept
// globals names. The sequence runs the scene through scenes/scene6.h alone.
#pragma once

#include "scenes/scene6.h"

// The scene's animation, which a seek brings back with the rest of the demo.
struct Scene6State {
    float orbit_angle;  // radians: where the eye and the target stand on their circle
    float swing_angle;  // radians: the target's height, 100 sin of it
    float band_phase;   // radians: brightness wave of the ten bars
};
extern Scene6State g_scene6;  // written by scene6_setup and scene6_per_tick

// Every face of g_faces_b from g_verts_out through the flat rasterizer in the
// wall colour, each with its own shade.
void draw_tunnel();
// Ten bars at rows 6 + 20i .. 15 + 20i, columns 10..89 of g_frame, brightened
// (all four bytes, saturating) by trunc(20 sin(phase + i) + 20), 0..40.
void draw_bands(float phase);
