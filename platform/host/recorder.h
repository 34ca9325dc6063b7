// Recording the run into a video with its music: every scan-out of the
// simulated display becomes a frame at 75 Hz, handed to ffmpeg at the
// picture's own size for its filters to scale sharply to the video's size, and
// the offline renderer's samples become its sound, placed so that each
// picture shows as the music that drove it is heard. A progress bar goes to
// the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/picture.h"

// Where the run stands, for the progress bar.
struct RecordProgress {
    std::uint64_t song_ms, song_length_ms;  // the sound being heard, and where the song ends
    std::uint32_t position, row;
};

// How much of the picture the encoder keeps: good keeps every scene at 40 dB
// PSNR or more against the sharply scaled frames; small's file is about a
// third of good's, best's nearly twice.
enum class RecordQuality { small, good, best };

struct RecordSettings {
    std::string file;
    int width, height;               // the video's, even
    bool force;                      // write over an existing file
    int mixing_rate;                 // of the sound the recording will be given
    RecordQuality quality;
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
// Sound for the video: frames stereo sample frames at mixing_rate, the first
// of them heard at sample frame heard_at of the run (scan-out n is heard at
// n * mixing_rate / 75).
void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate, std::uint64_t heard_at);
// Finishes the file; false when the recording failed (it says why).
bool recorder_finish();
// After a run that failed: nothing is kept, and it says so.
void recorder_abandon();
// Clears the progress bar from the terminal's line, so that a message can take it.
void recorder_end_progress_line();
