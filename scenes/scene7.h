// Scene 7's loop pieces and the state they move.
#pragma once

struct Scene7State {
    float orbit;  // radians: eye and target on the circle of radius 140
    float lift;   // radians: the target's height is 100 sin(lift)
};
extern Scene7State g_scene7;  // written by scene7_setup and scene7_per_tick

// The overlay into g_texture, the ring into g_verts_c with its normals taken
// once from the ring turned by fixed angles, the wide view, the start values.
// The tick clock runs on from the scene before.
void scene7_setup();
// The camera on its circle, the ring into the grid, the dither and the overlay.
void scene7_draw();
void scene7_per_tick();
