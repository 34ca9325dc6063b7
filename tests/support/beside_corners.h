// Triangles built to sit just beside an edge of the screen or of the cell
// grid, for the tests that hold a rasterizer's skip of such triangles to its
// plain rule: the same corners on every run, for a given seed.
#pragma once

#include <cmath>

#include "engine/engine.h"
#include "tests/support/xorshift.h"
#include "engine/raster_internal.h"

// Three camera-space corners at z = 0, where the projection only moves them
// by its centre, beyond column `edge` on the side away from centre_x: one a
// hair beyond it, each other one up to a thousandth of a column beyond it
// or, half the time, up to a power of two from 1 to 2^20 columns beyond;
// their rows lie in top..bottom, their u and v in 0..64.
inline void corners_beside(Xorshift32& random, float edge, float centre_x, float centre_y, float top, float bottom,
                           TriVertex (&corners)[3]) {
    const float away = edge < centre_x ? -1.0f : 1.0f;
    const float far = std::ldexp(1.0f, static_cast<int>(random.next() % 21));
    for (TriVertex& v : corners)
        v = {edge - centre_x + away * random.between(0.0f, 1.0f) * (random.next() % 2 ? far : 0.001f),
             random.between(top, bottom) - centre_y, 0.0f, random.between(0.0f, 64.0f), random.between(0.0f, 64.0f)};
    corners[random.next() % 3].x = edge - centre_x + away * 1.0e-4f;
}
