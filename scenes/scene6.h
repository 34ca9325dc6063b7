// Scene 6 as the sequence runs it: a flight through the flat-shaded ring
// tunnel that darkens with the beat.
#pragma once

// The ring into g_verts_c and g_faces_b, the camera's distance and angle, the
// start values. The tick clock goes on: the first catch-up counts the set-up.
void scene6_setup();
void scene6_draw();
void scene6_per_tick();
