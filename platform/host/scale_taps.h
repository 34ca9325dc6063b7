// Where each output pixel of a scaled line samples the source line: the two
// source pixels around it and the weight of the second. One rule per filter of
// the window (nearest, sharp, linear), shared by every scaler on the CPU.
#pragma once

#include <vector>

#include "platform/host/picture.h"

struct ScaleTap {
    int first, second;
    int weight;  // of second, in 1/256; 0 when both are one pixel
};

// out taps over a line of source pixels.
std::vector<ScaleTap> scale_taps(int source, int out, ScaleFilter filter);
