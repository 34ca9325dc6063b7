// Scene 2 as the sequence runs it: two pulsating spheres of glow flares over
// a scrolling backdrop and bands.
#pragma once

// Decodes the backdrop and the strip (into g_prev_frame), builds the flare and
// the unit sphere, sets g_view_dist and the start values, restarts the clock.
// g_picture_b is scene 1's and is not decoded again.
void scene2_setup();
void scene2_draw();
void scene2_per_tick();
