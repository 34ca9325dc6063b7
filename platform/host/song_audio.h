// The browser's sound: no mixer runs there, so the song is rendered ahead of
// time and the backend plays it from a frame on, keeping the time heard.
#pragma once

#include <cstdint>

// From song_frame on (rate frames a second), sounding or keeping its time
// alone, and past its end from loop_frame again (none when negative);
// returns once its sound is ready.
void host_song_play(std::uint64_t song_frame, std::int64_t loop_frame, int rate, bool audible);
// The frame of the song being heard now; negative until the one it was
// started at is heard.
std::int64_t host_song_frame_heard(int rate);
void host_song_stop();
