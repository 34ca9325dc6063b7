#include "platform/host/recorder.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/host/terminal.h"
#include "platform/host/video_planes.h"

extern char** environ;

namespace {

constexpr int kFramesPerSecond = 75;
// A picture drawn from the play status read at scan-out n is in video memory
// at scan-out n + 2 (drawn, then the wait for the next retrace, then copied),
// and that status names the tick heard by scan-out n, which began up to one
// period before it. The sound is placed two and a half periods later than it
// was heard, so that each tick starts within half a period of the first
// picture it drove.
constexpr int kSoundDelayHalfPeriods = 5;

// x264 for flat-coloured pixel art at 75 Hz, at the effort the machine can
// give and still keep up with the music. Both leave out psychovisual tuning
// and adaptive quantization, which spend bits on texture the pictures do not
// have, and put a key frame at least every 10 s (the presets' 250 frames would
// be one every 3.3 s). With cores to spare: three reference frames, since the
// dithered scenes change a few pixels a frame and the overlays come and go,
// and trellis quantization, for the hard edges of scaled pixels (a third less
// file than the preset alone, for a tenth more time). On fewer cores the
// fastest preset that keeps every scene as sharp, at a lower rate factor: a
// larger file. Rate factors by RecordQuality.
struct EncoderEffort {
    int fewest_cores;
    const char* preset;
    const char* tuning;
    const char* rate_factor[3];
};
constexpr EncoderEffort kEfforts[] = {
    {4, "veryfast", "ref=3:trellis=1:keyint=750", {"34", "22", "17"}},
    {1, "superfast", "keyint=750", {"29", "17", "12"}},
};
// A frame thread for each core the run may use (at 1440x1080 on 15 cores,
// 2.8x real time, where 8 threads give 2.0x): each holds about 20 MB at that
// size, and beyond 16 the encoder gains little.
constexpr int kMostEncoderThreads = 16;
// The pipe to the encoder holds a few frames.
constexpr int kPipeBytes = 1 << 20;

// The video's codec, and the sound's codec and the container's settings of
// the final file: the check of its name before the run uses them too.
constexpr char kVideoCodec[] = "libx264";
const std::vector<std::string> kFinalOutput = {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"};
// Plain progress lines, where standard error is no terminal, this far apart.
constexpr auto kPlainProgressEvery = std::chrono::seconds(10);

struct Recording {
    bool active = false;
    bool failed = false;
    std::string failure;  // why, once failed
    std::string file, video_part, audio_part;
    int width = 0, height = 0;
    int mixing_rate = 44100;
    pid_t encoder = -1;
    std::FILE* video = nullptr;     // the encoder's standard input
    std::FILE* messages = nullptr;  // the encoder's standard error, a temporary file
    std::FILE* audio = nullptr;
    std::uint64_t audio_frames = 0;  // sample frames in the audio part, silence first
    RecordProgress (*progress)() = nullptr;
    std::uint64_t frames = 0;
    bool bar = false;          // progress as a bar redrawn in place on a terminal
    bool bar_shown = false;    // a bar is on the terminal's last line
    std::chrono::steady_clock::time_point started, last_progress;
};
Recording rec;
std::vector<std::uint8_t> planes;  // the encoder's input

int cores_to_use() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
}

const EncoderEffort& encoder_effort(int cores) {
    for (const EncoderEffort& e : kEfforts)
        if (cores >= e.fewest_cores) return e;
    return kEfforts[std::size(kEfforts) - 1];
}

// ffmpeg reads a name that starts with '-' as an option and one with a colon
// as a protocol: the file protocol named outright takes any name as it is.
std::string encoder_path(const std::string& name) { return "file:" + name; }

// The encoder runs in a process group of its own, so that a Ctrl+C meant for
// the program reaches only the program, which then finishes the recording.
// Its messages go to a temporary file, which the program shows when it fails.
pid_t spawn_encoder(const std::vector<std::string>& arguments, int* input, std::FILE* messages) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        if (pipe(fds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (messages) posix_spawn_file_actions_adddup2(&actions, fileno(messages), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
        close(fds[0]);
        *input = error == 0 ? fds[1] : -1;
        if (error != 0) close(fds[1]);
    }
    return error == 0 ? pid : -1;
}

// The encoder's wait status, -1 if it cannot be had.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

bool succeeded(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// What the encoder wrote to its messages file, each line indented under the
// one that names the failure, with the names it was given as the user gave
// them; or how it ended, when it said nothing.
std::string encoder_said(std::FILE* messages, int status, const std::string& given, const std::string& shown) {
    std::string text;
    if (messages) {
        std::fflush(messages);
        std::rewind(messages);
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, messages)) > 0;) text.append(chunk, n);
    }
    for (std::size_t at; !given.empty() && (at = text.find(given)) != std::string::npos;)
        text.replace(at, given.size(), shown);
    std::string lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // "[mp4 @ 0x55d0c1e8] ": which part of ffmpeg spoke, and where in its memory.
        const std::size_t speaker = line.find("] ");
        if (!line.empty() && line[0] == '[' && line.find(" @ 0x") < speaker && speaker != std::string::npos)
            line.erase(0, speaker + 2);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines += "\n  " + line;
    }
    if (!lines.empty()) return "ffmpeg says:" + lines;
    if (status >= 0 && WIFSIGNALED(status)) return "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
    if (status >= 0 && WIFEXITED(status)) return "ffmpeg ended with status " + std::to_string(WEXITSTATUS(status));
    return "ffmpeg could not be run";
}

std::string clock_text(double seconds) {
    char text[32];
    const int s = static_cast<int>(seconds + 0.5);
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

const char* signal_name(int signal_number) {
    switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

// On a terminal, a bar redrawn in place; elsewhere (a log), a plain line now
// and then.
void show_progress(bool final_line) {
    const auto now = std::chrono::steady_clock::now();
    const auto every = rec.bar ? std::chrono::steady_clock::duration(std::chrono::milliseconds(200))
                               : std::chrono::steady_clock::duration(kPlainProgressEvery);
    if (!final_line && now - rec.last_progress < every) return;
    rec.last_progress = now;
    const double wall = std::chrono::duration<double>(now - rec.started).count();
    const double video_seconds = static_cast<double>(rec.frames) / kFramesPerSecond;
    const double speed = wall > 0 ? video_seconds / wall : 0;
    const char* const start_of_line = rec.bar ? "\r\x1b[K" : "";
    rec.bar_shown = rec.bar && !final_line;
    if (final_line) {
        std::string cut;
        if (const int s = terminal_stop_signal()) cut = std::string(" (cut short by ") + signal_name(s) + ")";
        std::fprintf(stderr, "%srecorded %s%s: %llu frames, %s of video, %.1fx real time\n", start_of_line,
                     rec.file.c_str(), cut.c_str(), static_cast<unsigned long long>(rec.frames),
                     clock_text(video_seconds).c_str(), speed);
        return;
    }
    // The run ends with the song, wherever it started.
    const RecordProgress status = rec.progress();
    const double total = static_cast<double>(status.song_length_ms) / 1000.0;
    const double song = static_cast<double>(status.song_ms) / 1000.0;
    const double done = total > 0 ? std::clamp(song / total, 0.0, 1.0) : 0;
    const int width = 24, filled = static_cast<int>(done * width);
    const double left = speed > 0 ? (total - song) / speed : 0;
    std::fprintf(stderr, "%srecording [%s%s] %llu frames  pos %u row %u  %.1fx real time  %s left%s", start_of_line,
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), '-').c_str(),
                 static_cast<unsigned long long>(rec.frames), status.position, status.row, speed,
                 clock_text(std::max(0.0, left)).c_str(), rec.bar ? "" : "\n");
}

void close_encoder_input() {
    if (rec.video) std::fclose(rec.video);
    rec.video = nullptr;
}

// The encoder took no more frames: why, from the encoder itself.
void encoder_stopped() {
    close_encoder_input();
    const int status = rec.encoder > 0 ? wait_for(rec.encoder) : -1;
    rec.encoder = -1;
    rec.failed = true;
    rec.failure = "the video encoder stopped after " + std::to_string(rec.frames) +
                  (rec.frames == 1 ? " frame: " : " frames: ") +
                  encoder_said(rec.messages, status, encoder_path(rec.video_part), rec.video_part);
}

void write_frame() {
    if (rec.failed) return;
    if (std::fwrite(planes.data(), 1, planes.size(), rec.video) != planes.size()) {
        encoder_stopped();
        return;
    }
    ++rec.frames;
}

bool write_audio(const std::int16_t* samples, std::size_t frames) {
    if (std::fwrite(samples, 4, frames, rec.audio) == frames) {
        rec.audio_frames += frames;
        return true;
    }
    rec.failed = true;
    rec.failure = "cannot write " + rec.audio_part + ": " + std::strerror(errno);
    return false;
}

// What the run wrote so far goes; the encoder, given no more input, ends.
void remove_parts() {
    close_encoder_input();
    if (rec.encoder > 0) wait_for(rec.encoder);
    rec.encoder = -1;
    if (rec.audio) std::fclose(rec.audio);
    rec.audio = nullptr;
    if (rec.messages) std::fclose(rec.messages);
    rec.messages = nullptr;
    std::remove(rec.video_part.c_str());
    std::remove(rec.audio_part.c_str());
}

// The name must take a new video: no directory or device, nothing there
// already unless the user said so, and a container ffmpeg takes from the
// name's extension with the video and sound the recording gives it. A tiny
// recording of that kind, written beside it and removed, shows all of that
// before the run starts.
bool check_destination(const RecordSettings& settings, std::string* why) {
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
                                          "color=size=16x16:rate=" + std::to_string(kFramesPerSecond), "-f", "lavfi",
                                          "-i", "anullsrc=channel_layout=stereo:sample_rate=" +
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
    return ok;
}

}  // namespace

std::string recorder_filters(int width, int height) {
    // The largest even 4:3 box in the frame, and the largest multiple of the
    // picture that fits it.
    const int box_w = std::min(width, height * 4 / 3) & ~1, box_h = std::min(height, width * 3 / 4) & ~1;
    const int kx = std::max(1, box_w / kVideoPlaneWidth), ky = std::max(1, box_h / kVideoPlaneHeight);
    std::string chain = "scale=" + std::to_string(kx * kVideoPlaneWidth) + ":" + std::to_string(ky * kVideoPlaneHeight) +
                        ":flags=neighbor,scale=" + std::to_string(box_w) + ":" + std::to_string(box_h) +
                        ":flags=bilinear,format=yuv420p";
    if (box_w != width || box_h != height)
        chain += ",pad=" + std::to_string(width) + ":" + std::to_string(height) + ":(ow-iw)/2:(oh-ih)/2";
    return chain;
}

bool recorder_find_encoder(std::string* why) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/ffmpeg";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    *why = "--record needs the ffmpeg program, which is not on the PATH (Debian package ffmpeg)";
    return false;
}

bool recorder_start(const RecordSettings& settings, std::string* why) {
    rec = Recording{};
    std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
    if (!check_destination(settings, why)) return false;
    rec.file = settings.file;
    rec.video_part = rec.file + ".video.part";
    rec.audio_part = rec.file + ".audio.part";
    rec.width = settings.width;
    rec.height = settings.height;
    rec.progress = settings.progress;
    rec.bar = isatty(STDERR_FILENO);
    rec.audio = std::fopen(rec.audio_part.c_str(), "wb");
    if (!rec.audio) {
        *why = rec.audio_part + ": " + std::strerror(errno);
        return false;
    }
    rec.messages = std::tmpfile();
    int input = -1;
    const int cores = cores_to_use();
    const EncoderEffort& effort = encoder_effort(cores);
    rec.encoder = spawn_encoder(
        {"-hide_banner", "-loglevel", "error", "-y",
         "-f", "rawvideo", "-pix_fmt", "yuv444p", "-s",
         std::to_string(kVideoPlaneWidth) + "x" + std::to_string(kVideoPlaneHeight),
         "-r", std::to_string(kFramesPerSecond), "-i", "pipe:0", "-vf", recorder_filters(rec.width, rec.height),
         "-c:v", kVideoCodec, "-preset", effort.preset, "-tune", "psnr", "-x264-params", effort.tuning,
         "-crf", effort.rate_factor[static_cast<int>(settings.quality)],
         "-threads", std::to_string(std::min(cores, kMostEncoderThreads)),
         "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
         "-f", "mp4", encoder_path(rec.video_part)},
        &input, rec.messages);
    if (rec.encoder < 0) {
        remove_parts();
        *why = "cannot start ffmpeg";
        return false;
    }
    // A frame at a time through the pipe, not a sixteenth of one.
    fcntl(input, F_SETPIPE_SZ, kPipeBytes);
    rec.video = fdopen(input, "wb");
    rec.active = true;
    rec.started = rec.last_progress = std::chrono::steady_clock::now();
    return true;
}

bool recorder_active() { return rec.active; }

bool recorder_frame(std::uint64_t scanout, const MonitorPicture& picture) {
    if (!rec.active) return true;
    // Frame n shows at n / 75 s, the time of scan-out n: frames before the
    // first scan-out are black.
    if (rec.frames < scanout) {
        picture_to_planes(MonitorPicture{}, &planes);
        while (rec.frames < scanout && !rec.failed) write_frame();
    }
    picture_to_planes(picture, &planes);
    write_frame();
    if (rec.failed) return false;
    show_progress(false);
    return true;
}

const std::string& recorder_failure() { return rec.failure; }

// Called by the music's renderer with its lock held: a failure ends the run
// at the next frame. Where these samples go in the video: silence up to them,
// and a part of them that would overlap what is written already is dropped.
void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate, std::uint64_t heard_at) {
    if (!rec.active || rec.failed) return;
    rec.mixing_rate = mixing_rate;
    const std::uint64_t at =
        heard_at + static_cast<std::uint64_t>(kSoundDelayHalfPeriods * mixing_rate / (2 * kFramesPerSecond));
    static const std::int16_t silence[2 * 1024] = {};
    while (rec.audio_frames < at)
        if (!write_audio(silence, static_cast<std::size_t>(std::min<std::uint64_t>(at - rec.audio_frames, 1024))))
            return;
    const std::uint64_t skip = std::min<std::uint64_t>(rec.audio_frames - at, static_cast<std::uint64_t>(frames));
    write_audio(samples + 2 * skip, static_cast<std::size_t>(frames) - skip);
}

void recorder_end_progress_line() {
    if (rec.bar_shown) std::fputs("\r\x1b[K", stderr);
    rec.bar_shown = false;
}

bool recorder_finish() {
    if (!rec.active) return true;
    rec.active = false;
    close_encoder_input();
    int status = -1;
    if (!rec.failed) {
        status = wait_for(rec.encoder);
        rec.encoder = -1;
        if (!succeeded(status)) {
            rec.failed = true;
            rec.failure = encoder_said(rec.messages, status, encoder_path(rec.video_part), rec.video_part);
        }
    }
    if (!rec.failed && std::fclose(rec.audio) != 0) {
        rec.failed = true;
        rec.failure = "cannot write " + rec.audio_part + ": " + std::strerror(errno);
    }
    rec.audio = nullptr;
    if (!rec.failed && rec.frames == 0) {
        rec.failed = true;
        rec.failure = "no frame was rendered";
    }
    if (!rec.failed) {
        std::FILE* messages = std::tmpfile();
        std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "mp4", "-i",
                                              encoder_path(rec.video_part), "-f", "s16le", "-ar",
                                              std::to_string(rec.mixing_rate), "-ac", "2", "-i",
                                              encoder_path(rec.audio_part), "-map", "0:v", "-map", "1:a", "-c:v",
                                              "copy", "-shortest"};
        arguments.insert(arguments.end(), kFinalOutput.begin(), kFinalOutput.end());
        arguments.push_back(encoder_path(rec.file));
        const pid_t mux = spawn_encoder(arguments, nullptr, messages);
        status = mux > 0 ? wait_for(mux) : -1;
        if (!succeeded(status)) {
            rec.failed = true;
            rec.failure = encoder_said(messages, status, encoder_path(rec.file), rec.file);
            std::remove(rec.file.c_str());  // what the mux left of it is no video
        }
        if (messages) std::fclose(messages);
    }
    remove_parts();
    recorder_end_progress_line();
    if (rec.failed) {
        std::fprintf(stderr, "retrace: the recording %s could not be finished: %s\n", rec.file.c_str(),
                     rec.failure.c_str());
        return false;
    }
    show_progress(true);
    return true;
}

void recorder_abandon() {
    if (!rec.active) return;
    rec.active = false;
    remove_parts();
    recorder_end_progress_line();
    std::fprintf(stderr, "retrace: the run did not end normally: no video was written to %s\n", rec.file.c_str());
}
