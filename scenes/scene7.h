// Scene 7 as the sequence runs it: a flight along the dithered ring.
#pragma once

// The overlay into g_texture, the ring into g_verts_c with its normals taken
// once from the ring turned by fixed angles, the wide view, the start values.
// The tick clock runs on from the scene before.
void scene7_setup();
// The camera on its circle, the ring into the grid, the dither and the overlay.
void scene7_draw();
void scene7_per_tick();
