// --frames: scan-outs of the simulated display written as DIR/NNNNNN.png,
// with DIR/index.csv naming the tick, the song's position and row, and the
// scene of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/picture.h"

// dir empty: nothing is captured. shot_at sorted.
void frame_capture_start(const std::string& dir, int every, const std::vector<std::uint32_t>& shot_at);
// Whether scan-out `scanout` is one to write: every Nth, or the first at or
// after each requested tick.
bool frame_capture_due(std::uint64_t scanout);
void frame_capture_write(std::uint64_t scanout, const MonitorPicture& picture);
void frame_capture_finish();
