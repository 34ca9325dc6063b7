// One hash over every scan-out of a run (the video memory the monitor showed)
// and the record of its scene changes: the same run gives the same digest.
// Each scene has one of its own too, over its scan-outs and its record.
#pragma once

#include <cstdint>
#include <vector>

struct SceneDigest {
    int scene;
    std::uint64_t value;
};

void digest_scanout();
// A hash of the picture in video memory alone, for the frame log.
std::uint64_t digest_of_visible_memory();
// A scene begins: its own hash starts afresh.
void digest_scene_started();
void digest_scene(int scene, std::uint32_t first_tick, std::uint32_t last_tick, std::uint64_t frames,
                  std::uint32_t end_position, std::uint32_t end_row);
std::uint64_t digest_value();
const std::vector<SceneDigest>& digest_of_scenes();  // the scenes that ended, in order
void digest_reset();
