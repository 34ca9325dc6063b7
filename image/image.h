// Images and whole-frame effects: the frame every scene draws, the shared
// picture buffers, the BMP/PCX decoders and the effects on frame-sized buffers.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "pixels are stored as little-endian words (blue byte first)");

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;
constexpr int kFrameBytes = kFramePixels * 4;

// 320x200 pixels, rows top to bottom, pixels left to right. Each pixel is one
// little-endian word 0xXXRRGGBB: in memory the bytes blue, green, red and a
// fourth byte that carries no colour. 256000 bytes.
struct FrameBuffer {
    alignas(64) std::uint32_t pixels[kFramePixels];
};
static_assert(sizeof(FrameBuffer) == kFrameBytes);

// The byte view of a frame, for the effects that treat it as 256000 bytes.
inline std::uint8_t* frame_bytes(FrameBuffer& frame) {
    return reinterpret_cast<std::uint8_t*>(frame.pixels);
}
inline const std::uint8_t* frame_bytes(const FrameBuffer& frame) {
    return reinterpret_cast<const std::uint8_t*>(frame.pixels);
}

extern FrameBuffer g_frame;       // what every scene draws and present_frame shows
extern FrameBuffer g_prev_frame;  // the previously shown frame, for motion blur
