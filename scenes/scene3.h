// Scene 3 as the sequence runs it: a pulsing blob inside a huge textured
// sphere, glows around it and a scrolling column of credits.
#pragma once

// Decodes the sprite, the texture and the strip, loads the three copies of the
// sphere with the normals of two of them saved, sets the camera and the start
// values; restarts the tick clock.
void scene3_setup();
void scene3_draw();
void scene3_per_tick();
