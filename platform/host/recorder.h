// Recording the run into a video with its music: every scan-out of the
// simulated display becomes a frame at 75 Hz, scaled sharply to the video's
// size, and the offline renderer's samples become its sound, in lock-step.
// ffmpeg encodes; a progress bar goes to the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/host.h"

bool recorder_find_encoder(std::string* why);  // ffmpeg is on the PATH
bool recorder_start(const HostOptions& options, std::string* why);
bool recorder_active();
void recorder_frame(std::uint64_t scanout);
void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate);
// Finishes the file; false when the recording failed (it says why).
bool recorder_finish();
