// Frames of the simulated timeline kept so that a seek can go back to them:
// at a kept scan-out, a copy of every region the demo hands down, of the
// video memory the monitor scans out, and of what the kit keeps. Regions
// that did not change since the frame kept before share its copy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kept_state.h"
#include "platform/music/music_port.h"

struct KeptFrame {
    std::uint64_t scanouts;  // the scan-outs of the timeline before this frame
    int scene;               // the scene running: its loop waits for the retrace
    bool at_retrace;         // false: the state before the scene's set-up
    KitKept kit;
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> regions;  // the demo's, then video memory
};

void kept_frames_configure(const KeptState& state);
bool kept_frames_have(std::uint64_t scanouts, bool at_retrace);
void kept_frames_take(std::uint64_t scanouts, int scene, bool at_retrace);
// The latest frame kept at or before scanouts; null if none.
const KeptFrame* kept_frames_at_or_before(std::uint64_t scanouts);
// Writes the frame's regions and video memory back and brings the kit there.
bool kept_frames_bring_back(const KeptFrame& frame);
// The bytes the kept frames hold, shared copies counted once.
std::size_t kept_frames_bytes();
void kept_frames_clear();
