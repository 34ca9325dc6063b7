// The recording's scaler, for one 8-bit plane: the window's sharp filter
// (nearest-neighbour to the largest integer multiple of the picture that fits,
// then bilinear to the final size), kept in 8.8 fixed point between the passes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/scale_taps.h"

class SharpScaler {
public:
    SharpScaler(int in_width, int in_height, int out_width, int out_height);
    // in: in_width x in_height bytes; out: out_width x out_height bytes.
    void scale(const std::uint8_t* in, std::uint8_t* out);

private:
    int in_w_, in_h_, out_w_, out_h_;
    std::vector<ScaleTap> columns_, rows_;
    std::vector<std::uint16_t> across_;  // each source row at the output width, 8.8 fixed point
};
