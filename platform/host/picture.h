// What a display backend is handed each scan-out, and how it may scale it.
#pragma once

#include <cstdint>
#include <vector>

// What a monitor shows of the current graphics mode: width x height pixels,
// each 0x00RRGGBB with every colour field widened to 8 bits. Empty in text mode.
struct MonitorPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class ScaleFilter { nearest, sharp, linear };
