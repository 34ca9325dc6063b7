// A recording read back through ffmpeg, as a player would show and play it:
// the brightness of each frame and the sound, and how far apart the frames
// where the picture darkens and the onsets of the sound nearest them are.
#pragma once

#include <string>
#include <vector>

struct RecordingTracks {
    std::vector<double> brightness;  // each frame's mean luma, 0 to 255
    std::vector<float> sound;        // mono, at kProbeSoundRate
};

constexpr int kProbeSoundRate = 44100;

// False, with why, when ffmpeg cannot read the file.
bool read_recording(const std::string& file, RecordingTracks* tracks, std::string* why);

// In scan-outs of 1/75 s, positive where the picture comes after the sound:
// for each frame from first to last (exclusive) that is darker than the one
// before by at least drop, the strongest onset of the sound within 6
// scan-outs either side of it: the first attack there that stands out.
struct SyncOffsets {
    int events = 0;
    double mean = 0, earliest = 0, latest = 0;
};
SyncOffsets picture_after_sound(const RecordingTracks& tracks, int first, int last, double drop);
