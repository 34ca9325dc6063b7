// Scene 4's loop pieces and the state they move, so that its phases can be
// driven from a scripted song position.
#pragma once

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

// The overlay into g_texture, the sphere (normals into g_normal_xy_a) and the
// ring (normals into g_normal_xy), the camera's projection, the start values.
// The tick clock runs on from the scene before.
void scene4_setup();
// The ring, dimmed, and the eight spheres into the grid; the dither, the
// overlay, the flash and the fade-out into g_frame.
void scene4_draw();
void scene4_per_tick();
