// --frames: scan-outs of the simulated display written as DIR/NNNNNN.png,
// with DIR/index.csv naming the tick, the song's position and row, and the
// scene of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/picture.h"

// What the index says of a captured scan-out.
struct FrameLabel {
    std::uint64_t tick;
    std::uint32_t position, row;
    int scene;  // 0 between scenes
};

// dir empty: nothing is captured. shot_at sorted.
void frame_capture_start(const std::string& dir, int every, const std::vector<std::uint32_t>& shot_at);
// Whether scan-out `scanout`, shown at `tick`, is one to write: every Nth,
// or the first at or after each requested tick.
bool frame_capture_due(std::uint64_t scanout, std::uint64_t tick);
// False, with why, when the frame or its line of the index cannot be written
// whole; what was written of them is taken back.
bool frame_capture_write(std::uint64_t scanout, const MonitorPicture& picture, const FrameLabel& label,
                         std::string* why);
// The run ended at `tick`: a warning names the requested ticks it never reached.
void frame_capture_finish(std::uint64_t tick);
