// The sharp scaler of the window, on the CPU and for one 8-bit plane:
// nearest-neighbour to the largest integer multiple of the picture that fits,
// then bilinear to the final size.
#pragma once

#include <cstdint>
#include <vector>

class SharpScaler {
public:
    SharpScaler(int in_width, int in_height, int out_width, int out_height);
    // in: in_width x in_height bytes; out: out_width x out_height bytes.
    void scale(const std::uint8_t* in, std::uint8_t* out);

private:
    // Where an output column (or row) samples the source: the two source
    // pixels around it and the weight of the second, in 1/256.
    struct Tap {
        int first, second;
        int weight;
    };
    static std::vector<Tap> taps(int source, int out);

    int in_w_, in_h_, out_w_, out_h_;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint16_t> across_;  // each source row at the output width, 8.8 fixed point
};
