// One hash over every scan-out of a run (the video memory the monitor showed)
// and the record of its scene changes: the same run gives the same digest.
#pragma once

#include <cstdint>

void digest_scanout();
void digest_scene(int scene, std::uint32_t first_tick, std::uint32_t last_tick, std::uint64_t frames,
                  std::uint32_t end_position, std::uint32_t end_row);
std::uint64_t digest_value();
void digest_reset();
