// Scene 6's drawing steps, which scene6.cpp shares with the tests and the
// benchmarks. The sequence runs the scene through scenes/scene6.h alone.
#pragma once

#include "scenes/scene6.h"

// Every face of g_faces_b from g_verts_out through the flat rasterizer in the
// wall colour, each with its own shade.
void draw_tunnel();
// Ten bars at rows 6 + 20i .. 15 + 20i, columns 10..89 of g_frame, brightened
// (all four bytes, saturating) by trunc(20 sin(phase + i) + 20), 0..40.
void draw_bands(float phase);
