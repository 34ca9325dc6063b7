// The recording's files: the check of the destination before the run, a
// private folder beside it that holds everything the run writes (the
// encoder's video, the raw sound, ffmpeg's messages, the muxed video), and the
// mux that joins the parts and puts the video in place only once it is whole.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host/recorder.h"

struct RecordingFiles {
    std::string file;         // the destination, as the user named it
    std::string target;       // the file the video becomes: file, or the one its symbolic link names
    bool replaces = false;    // target exists, and --force said to write over it
    std::string format;       // ffmpeg's name of the container
    std::string folder;       // made for this run, beside target, readable by its owner alone
    std::string video_part;   // in folder: the encoder's MP4 of the picture alone
    std::string audio_part;   // in folder: 16-bit stereo samples at the run's mixing rate
    std::string muxed;        // in folder: the finished video before it is put in place
    std::string trial;        // in folder: the check's tiny recording
};

// The name must take a new video: no directory, device or broken symbolic
// link; nothing there already unless forced, and then a file this user may
// write; one of the containers that hold H.264 and AAC. Then the folder is
// made and a tiny recording of that kind written in it shows that ffmpeg has
// the container and codecs. False, with why, and nothing left, when not.
bool check_destination(const RecordSettings& settings, RecordingFiles* files, std::string* why);
// A file with no name in the folder, for what ffmpeg says on standard error.
std::FILE* open_messages(const RecordingFiles& files);
// The raw sound's part file, made new.
std::FILE* open_audio_part(const RecordingFiles& files, std::string* why);
enum class MuxResult {
    whole,       // the video is in place, the folder gone
    kept,        // what could be saved (the parts, or the video itself) is kept in the folder: why says where
};
MuxResult mux_parts(const RecordingFiles& files, int mixing_rate, std::string* why);
// Everything in the folder, and the folder. Async-signal-safe: a signal that
// ends the program calls it.
void remove_working_folder(const RecordingFiles& files);
