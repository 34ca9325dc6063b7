// Scene 4 as the sequence runs it: a ring and eight circling spheres drawn
// into the cell grid and dithered to black and white.
#pragma once

// The overlay into g_texture, the sphere (normals into g_normal_xy_a) and the
// ring (normals into g_normal_xy), the camera's projection, the start values.
// The tick clock runs on from the scene before.
void scene4_setup();
// The ring, dimmed, and the eight spheres into the grid; the dither, the
// overlay, the flash and the fade-out into g_frame.
void scene4_draw();
void scene4_per_tick();
