// The recording's files: the check of the destination before the run, the
// part files the run writes (the encoder's video, the raw sound), and the
// mux that joins them into the destination at the end.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host/recorder.h"

struct RecordingFiles {
    std::string file;        // the destination, as the user named it
    std::string video_part;  // the encoder's MP4 of the picture alone
    std::string audio_part;  // 16-bit stereo samples at the run's mixing rate
};

// The name must take a new video: no directory or device, nothing there
// already unless the user said so, and a container ffmpeg takes with the
// video and sound the recording gives it. Then the part files' names.
bool check_destination(const RecordSettings& settings, RecordingFiles* files, std::string* why);
// The raw sound's part file, opened for writing.
std::FILE* open_audio_part(const RecordingFiles& files, std::string* why);
// The two parts joined into the destination; false, with why, when not.
bool mux_parts(const RecordingFiles& files, int mixing_rate, std::string* why);
void remove_parts(const RecordingFiles& files);
