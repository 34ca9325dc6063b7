// Recording the run into a video with its music: every scan-out of the
// simulated display becomes a frame at 75 Hz, scaled sharply to the video's
// size, and the offline renderer's samples become its sound, in lock-step.
// ffmpeg encodes; a progress bar goes to the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/host.h"

bool recorder_find_encoder(std::string* why);  // ffmpeg is on the PATH
// Checks that the file can be written with this video and sound (and, unless
// forced, that there is none yet), then starts the encoder.
bool recorder_start(const HostOptions& options, std::string* why);
bool recorder_active();
// One scan-out more; a failed encoder or sound file ends the run here.
void recorder_frame(std::uint64_t scanout);
void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate);
// Finishes the file; false when the recording failed (it says why).
bool recorder_finish();
// After a run that failed: nothing is kept, and it says so.
void recorder_abandon();
// Clears the progress bar from the terminal's line, so that a message can take it.
void recorder_end_progress_line();
