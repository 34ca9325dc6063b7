// The colour rule the recorder's planes follow, one pixel at a time: for
// video_planes.cpp, which converts whole rows by it, and the tests, which
// hold it to BT.709's published values.
#pragma once

#include <cstdint>

struct VideoColour {
    std::uint8_t y, cb, cr;
};

// 0x00RRGGBB as BT.709 with luma 16..235 and chroma 16..240.
VideoColour bt709_video_range(std::uint32_t rgb);
