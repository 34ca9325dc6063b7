// The one thing the demo tells the platform: where each scene starts and ends,
// so that it can report a timeline and label what it captures.
#pragma once

#include <cstdint>

void timeline_scene_started(int scene, std::uint32_t tick);
void timeline_scene_ended(int scene, std::uint32_t tick, std::uint32_t position, std::uint32_t row);
