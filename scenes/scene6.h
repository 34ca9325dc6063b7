// Scene 6's loop pieces and the state they move, reachable from the tests so
// that its phases can be driven from a scripted song position.
#pragma once

struct Scene6State {
    float orbit_angle;  // radians: where the eye and the target stand on their circle
    float swing_angle;  // radians: the target's height, 100 sin of it
    float band_phase;   // radians: brightness wave of the ten bars
};
extern Scene6State g_scene6;  // written by scene6_setup and scene6_per_tick

// The ring into g_verts_c and g_faces_b, the camera's distance and angle, the
// start values. The tick clock goes on: the first catch-up counts the set-up.
void scene6_setup();
void scene6_draw();
void scene6_per_tick();

// Every face of g_faces_b from g_verts_out through the flat rasterizer in the
// wall colour, each with its own shade.
void draw_flat_mesh();
// Ten bars at rows 6 + 20i .. 15 + 20i, columns 10..89 of g_frame, brightened
// (all four bytes, saturating) by trunc(20 sin(phase + i) + 20), 0..40.
void draw_bands(float phase);
