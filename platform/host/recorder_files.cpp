// The recording's files on disk: what the destination must be before the run
// starts, the run's own folder where the parts go while it runs, and how the
// parts become the video. Nothing outside that folder is written but the
// destination, and that only by a rename of a whole video over it.

#include "platform/host/recorder_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/recorder_encoder.h"

namespace {

// The containers that hold the recording's H.264 picture and AAC sound as
// players expect them, by the destination's extension, and ffmpeg's name for
// each. Others (.webm, .wav, .h264, .yuv, playlists that write many files)
// are refused before the run.
struct Container {
    const char* extension;
    const char* format;
    bool moov_first;  // the index moved to the front, so that players start before the whole file is read
};
constexpr Container kContainers[] = {
    {".mp4", "mp4", true},
    {".m4v", "mp4", true},
    {".mov", "mov", true},
    {".mkv", "matroska", false},
};
constexpr char kContainerNames[] = ".mp4, .m4v, .mov or .mkv";

const Container* container_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const Container& c : kContainers)
        if (extension == c.extension) return &c;
    return nullptr;
}

bool has_extension(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// The sound's codec and the container's settings of the final file: the
// check before the run writes the same.
std::vector<std::string> final_output(const RecordingFiles& files) {
    std::vector<std::string> options = {"-c:a", "aac", "-b:a", "192k"};
    if (container_of(files.file)->moov_first) options.insert(options.end(), {"-movflags", "+faststart"});
    options.insert(options.end(), {"-f", files.format});
    return options;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the name is: the file the video would replace (if any) and where it
// goes. A symbolic link leads to its target; one that leads nowhere or round
// in a loop is refused, as is anything but a regular file.
bool find_target(const RecordSettings& settings, RecordingFiles* files, std::string* why) {
    const std::string& file = settings.file;
    files->target = file;
    struct stat link {};
    if (lstat(file.c_str(), &link) != 0) return true;  // nothing there: the folder's check says whether it can be
    struct stat info {};
    if (S_ISLNK(link.st_mode)) {
        if (stat(file.c_str(), &info) != 0) {
            *why = file + (errno == ELOOP ? " is a loop of symbolic links" : " is a symbolic link to nothing");
            return false;
        }
        char* resolved = realpath(file.c_str(), nullptr);
        if (!resolved) {
            *why = file + ": " + std::strerror(errno);
            return false;
        }
        files->target = resolved;
        std::free(resolved);
    } else {
        info = link;
    }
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
    // The file's own protection holds, as it would for a write into it.
    if (access(files->target.c_str(), W_OK) != 0) {
        *why = "cannot write over " + file + ": " + std::strerror(errno);
        return false;
    }
    files->replaces = true;
    return true;
}

bool make_folder(RecordingFiles* files, std::string* why) {
    std::string name = folder_of(files->target) + "/.retrace-XXXXXX";
    if (!mkdtemp(name.data())) {
        *why = "cannot write " + files->file + ": " + std::strerror(errno);
        return false;
    }
    files->folder = name;
    files->video_part = name + "/video.part";
    files->audio_part = name + "/audio.part";
    files->muxed = name + "/muxed" + container_of(files->file)->extension;
    files->trial = name + "/check" + container_of(files->file)->extension;
    return true;
}

// A second of black and silence written the way the final file will be.
bool try_container(const RecordSettings& settings, const RecordingFiles& files, std::string* why) {
    const std::string& trial = files.trial;
    std::FILE* messages = open_messages(files);
    std::vector<std::string> arguments = {
        "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
        "color=size=16x16:rate=" + std::to_string(kRecordFramesPerSecond), "-f", "lavfi", "-i",
        "anullsrc=channel_layout=stereo:sample_rate=" + std::to_string(settings.mixing_rate),
        "-map", "0:v", "-map", "1:a", "-t", "0.04", "-c:v", kVideoCodec, "-pix_fmt", "yuv420p"};
    const std::vector<std::string> output = final_output(files);
    arguments.insert(arguments.end(), output.begin(), output.end());
    arguments.push_back(encoder_path(trial));
    const int status = run_encoder(arguments, messages);
    unlink(trial.c_str());
    const bool ok = succeeded_quietly(status, messages);
    if (!ok) *why = "cannot write " + files.file + ": " + encoder_said(messages, status, encoder_path(trial), files.file);
    if (messages) std::fclose(messages);
    return ok;
}

// The muxed video as the target, unless a file is there that the user did not
// say to replace (made by something else during the run, say). Where the
// folder's file system cannot rename without replacing, a second name made
// new does the same.
bool rename_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

bool put_in_place(const RecordingFiles& files, std::string* why) {
    if (files.replaces ? rename(files.muxed.c_str(), files.target.c_str()) == 0
                       : rename_without_replacing(files.muxed, files.target))
        return true;
    *why = errno == EEXIST ? files.file + " was made by something else during the run"
                           : "cannot put the video in place as " + files.file + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool check_destination(const RecordSettings& settings, RecordingFiles* files, std::string* why) {
    *files = RecordingFiles{};
    files->file = settings.file;
    if (!find_target(settings, files, why)) return false;
    if (!container_of(settings.file)) {
        *why = settings.file + (has_extension(settings.file) ? " is not a container the recording can write: use "
                                                            : " has no extension to tell the video's format by: use ") +
               kContainerNames;
        return false;
    }
    files->format = container_of(settings.file)->format;
    if (!make_folder(files, why)) return false;
    if (try_container(settings, *files, why)) return true;
    remove_working_folder(*files);
    return false;
}

std::FILE* open_messages(const RecordingFiles& files) {
    const std::string name = files.folder + "/messages";
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    unlink(name.c_str());
    std::FILE* messages = fdopen(fd, "w+");
    if (!messages) close(fd);
    return messages;
}

std::FILE* open_audio_part(const RecordingFiles& files, std::string* why) {
    const int fd = open(files.audio_part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* audio = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!audio) {
        *why = "cannot write the sound beside " + files.file + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
    }
    return audio;
}

MuxResult mux_parts(const RecordingFiles& files, int mixing_rate, std::string* why) {
    std::FILE* messages = open_messages(files);
    std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-f", "mp4", "-i",
                                          encoder_path(files.video_part), "-f", "s16le", "-ar",
                                          std::to_string(mixing_rate), "-ac", "2", "-i",
                                          encoder_path(files.audio_part), "-map", "0:v", "-map", "1:a", "-c:v",
                                          "copy", "-shortest"};
    const std::vector<std::string> output = final_output(files);
    arguments.insert(arguments.end(), output.begin(), output.end());
    arguments.push_back(encoder_path(files.muxed));
    const int status = run_encoder(arguments, messages);
    const bool muxed = succeeded_quietly(status, messages);
    if (!muxed) *why = encoder_said(messages, status, encoder_path(files.muxed), files.file);
    if (messages) std::fclose(messages);
    const std::string kept_before = files.replaces ? "; " + files.file + " is as it was" : "";
    if (!muxed) {
        unlink(files.muxed.c_str());
        *why += "\nThe rendered parts are kept in " + files.folder + ": video.part (the picture, MP4) and " +
                "audio.part (16-bit stereo samples at " + std::to_string(mixing_rate) + " Hz)" + kept_before;
        return MuxResult::kept;
    }
    if (!put_in_place(files, why)) {
        unlink(files.video_part.c_str());
        unlink(files.audio_part.c_str());
        *why += ": the video is kept as " + files.muxed + kept_before;
        return MuxResult::kept;
    }
    remove_working_folder(files);
    return MuxResult::whole;
}

void remove_working_folder(const RecordingFiles& files) {
    if (files.folder.empty()) return;
    for (const std::string* name : {&files.video_part, &files.audio_part, &files.muxed, &files.trial})
        unlink(name->c_str());
    rmdir(files.folder.c_str());
}
