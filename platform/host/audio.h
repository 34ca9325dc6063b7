// The audio device (16-bit stereo), handed the mixed samples.
#pragma once

#include <cstdint>
#include <string>

bool host_audio_open(int mixing_rate, std::string* why);
void host_audio_queue(const std::int16_t* samples, int frames);
std::uint64_t host_audio_frames_held();  // queued or in the device, not yet heard
void host_audio_clear();
bool host_audio_available(std::string* why);  // a device could be opened now
bool host_audio_lost();                       // the open device stopped playing (unplugged, say)
void host_audio_close();
// Where the host runs no threads (the browser), the clock of the sound being
// heard, in microseconds, by which the kit's timer keeps its beat; null where
// the timer has a thread of its own.
using HeardClock = std::uint64_t (*)();
HeardClock host_audio_heard_clock();
