// The recording's files on disk: what the destination must be before the run
// starts, where the parts go while it runs, and how they become the video.

#include "platform/host/recorder_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/recorder_encoder.h"

// A tiny recording of the destination's kind, written beside it and removed,
// shows that the folder takes it and that ffmpeg has the container and codecs
// before the run starts.
bool check_destination(const RecordSettings& settings, RecordingFiles* files, std::string* why) {
    const std::string& file = settings.file;
    struct stat info {};
    if (stat(file.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            *why = file + " is a directory";
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            *why = file + " is not a regular file";
            return false;
        }
        if (!settings.force) {
            *why = file + " exists: add --force to write over it";
            return false;
        }
    }
    const std::size_t slash = file.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot < base) {
        *why = file + " has no extension to tell the video's format by (.mp4, .mkv or .mov, say)";
        return false;
    }
    const std::string trial = file.substr(0, base) + ".retrace-check-" + std::to_string(getpid()) + file.substr(dot);
    std::FILE* messages = std::tmpfile();
    std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                          "color=size=16x16:rate=" + std::to_string(kRecordFramesPerSecond), "-f",
                                          "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=" +
                                                             std::to_string(settings.mixing_rate),
                                          "-t", "0.04", "-c:v", kVideoCodec, "-pix_fmt", "yuv420p"};
    arguments.insert(arguments.end(), kFinalOutput.begin(), kFinalOutput.end());
    arguments.insert(arguments.end(), {"-y", encoder_path(trial)});
    const pid_t check = spawn_encoder(arguments, nullptr, messages);
    const int status = check > 0 ? wait_for(check) : -1;
    std::remove(trial.c_str());
    const bool ok = succeeded(status);
    if (!ok) *why = "cannot write " + file + ": " + encoder_said(messages, status, encoder_path(trial), file);
    if (messages) std::fclose(messages);
    files->file = file;
    files->video_part = file + ".video.part";
    files->audio_part = file + ".audio.part";
    return ok;
}

std::FILE* open_audio_part(const RecordingFiles& files, std::string* why) {
    std::FILE* audio = std::fopen(files.audio_part.c_str(), "wb");
    if (!audio) *why = files.audio_part + ": " + std::strerror(errno);
    return audio;
}

bool mux_parts(const RecordingFiles& files, int mixing_rate, std::string* why) {
    std::FILE* messages = std::tmpfile();
    std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "mp4", "-i",
                                          encoder_path(files.video_part), "-f", "s16le", "-ar",
                                          std::to_string(mixing_rate), "-ac", "2", "-i",
                                          encoder_path(files.audio_part), "-map", "0:v", "-map", "1:a", "-c:v",
                                          "copy", "-shortest"};
    arguments.insert(arguments.end(), kFinalOutput.begin(), kFinalOutput.end());
    arguments.push_back(encoder_path(files.file));
    const pid_t mux = spawn_encoder(arguments, nullptr, messages);
    const int status = mux > 0 ? wait_for(mux) : -1;
    const bool ok = succeeded(status);
    if (!ok) {
        *why = encoder_said(messages, status, encoder_path(files.file), files.file);
        std::remove(files.file.c_str());  // what the mux left of it is no video
    }
    if (messages) std::fclose(messages);
    return ok;
}

void remove_parts(const RecordingFiles& files) {
    std::remove(files.video_part.c_str());
    std::remove(files.audio_part.c_str());
}
