// Reading and filling the frame by pixel and channel, for the scene tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/image.h"

// Channel 0 blue, 1 green, 2 red, 3 the fourth byte of pixel (x, y) of g_frame.
inline std::uint8_t& frame_at(int x, int y, int channel) {
    return frame_bytes(g_frame)[4 * (y * kFrameWidth + x) + channel];
}

// Every pixel of buffer (64000 of them) set to the word 0xXXRRGGBB.
inline void fill_pixels(std::uint32_t* buffer, std::uint32_t word) {
    for (int i = 0; i < kFramePixels; ++i) buffer[i] = word;
}

inline std::uint32_t pixel_word(int blue, int green, int red, int fourth = 0) {
    return static_cast<std::uint32_t>(blue | green << 8 | red << 16 | fourth << 24);
}

// The frame that draw leaves, drawn over g_frame as it is now; g_frame itself
// is then put back as it was, for another form of the drawing to draw on.
template <typename Draw>
std::vector<std::uint32_t> frame_drawn_by(Draw draw) {
    const std::vector<std::uint32_t> start(g_frame.pixels, g_frame.pixels + kFramePixels);
    draw();
    std::vector<std::uint32_t> drawn(g_frame.pixels, g_frame.pixels + kFramePixels);
    std::memcpy(g_frame.pixels, start.data(), kFrameBytes);
    return drawn;
}
