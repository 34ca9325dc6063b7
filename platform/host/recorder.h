// Recording the run into a video with its music: every scan-out of the
// simulated display becomes a frame at 75 Hz, scaled sharply to the video's
// size, and the offline renderer's samples become its sound, in lock-step.
// ffmpeg encodes; a progress bar goes to the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/picture.h"

// Where the run stands, for the progress bar.
struct RecordProgress {
    std::uint64_t song_ms, song_length_ms;  // the sound being heard, and where the song ends
    std::uint32_t position, row;
};

struct RecordSettings {
    std::string file;
    int width, height;               // the video's, even
    bool force;                      // write over an existing file
    int mixing_rate;                 // of the sound the recording will be given
    RecordProgress (*progress)();    // asked each time the progress bar is drawn
};

bool recorder_find_encoder(std::string* why);  // ffmpeg is on the PATH
// Checks that the file can be written with this video and sound (and, unless
// forced, that there is none yet), then starts the encoder.
bool recorder_start(const RecordSettings& settings, std::string* why);
bool recorder_active();
// Scan-out `scanout` shows picture; frames before the first scan-out are
// black. False once the encoder or the sound file has failed: the run must
// end, saying recorder_failure().
bool recorder_frame(std::uint64_t scanout, const MonitorPicture& picture);
const std::string& recorder_failure();
void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate);
// Finishes the file; false when the recording failed (it says why).
bool recorder_finish();
// After a run that failed: nothing is kept, and it says so.
void recorder_abandon();
// Clears the progress bar from the terminal's line, so that a message can take it.
void recorder_end_progress_line();
