// Scene 5 as the sequence runs it: a spinning ring split by a jagged seam
// between colour and dither.
#pragma once

// The seam from the mask, the environment texture into g_texture, the
// pulsing picture into g_prev_frame, the ring at two scales, the camera's
// projection, the start values. The tick clock runs on from the scene before.
void scene5_setup();
// Both renders with their thumbnails, split at the seam, faded in, with the
// pulsing picture added.
void scene5_draw();
void scene5_per_tick();
