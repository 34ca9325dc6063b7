#include "platform/host/recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/host/sharp_scaler.h"

extern char** environ;

namespace {

constexpr int kFramesPerSecond = 75;

struct Recording {
    bool active = false;
    bool failed = false;
    std::string file, video_part, audio_part;
    int width = 0, height = 0;
    int mixing_rate = 44100;
    pid_t encoder = -1;
    std::FILE* video = nullptr;  // the encoder's standard input
    std::FILE* audio = nullptr;
    RecordProgress (*progress)() = nullptr;
    std::uint64_t frames = 0;
    std::chrono::steady_clock::time_point started, last_progress;
};
Recording rec;
std::vector<std::uint8_t> source_planes;  // Y, U, V at the picture's size
std::vector<std::uint8_t> planes;         // the encoder's input: Y, then U and V at half size

// BT.601 with the video range (16..235), what the encoder assumes of raw
// yuv420p. The picture is converted at its own size and each plane scaled
// sharply: the scaling is linear, so this is the scaled picture's colour to
// within rounding, at a fraction of the work.
void picture_to_yuv420(const MonitorPicture& p, int width, int height) {
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    planes.resize(luma + luma / 2);
    if (p.pixels.empty()) {  // text mode: black
        std::fill(planes.begin(), planes.begin() + static_cast<long>(luma), 16);
        std::fill(planes.begin() + static_cast<long>(luma), planes.end(), 128);
        return;
    }
    const std::size_t n = p.pixels.size();
    source_planes.resize(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const int r = p.pixels[i] >> 16 & 0xFF, g = p.pixels[i] >> 8 & 0xFF, b = p.pixels[i] & 0xFF;
        source_planes[i] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        source_planes[n + i] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
        source_planes[2 * n + i] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
    static std::unique_ptr<SharpScaler> luma_scaler, chroma_scaler;
    static int scaled_w = 0, scaled_h = 0;
    if (p.width != scaled_w || p.height != scaled_h) {
        scaled_w = p.width;
        scaled_h = p.height;
        luma_scaler = std::make_unique<SharpScaler>(p.width, p.height, width, height);
        chroma_scaler = std::make_unique<SharpScaler>(p.width, p.height, width / 2, height / 2);
    }
    luma_scaler->scale(source_planes.data(), planes.data());
    chroma_scaler->scale(source_planes.data() + n, planes.data() + luma);
    chroma_scaler->scale(source_planes.data() + 2 * n, planes.data() + luma + luma / 4);
}

pid_t spawn_encoder(const std::vector<std::string>& arguments, int* input) {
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
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
        close(fds[0]);
        *input = error == 0 ? fds[1] : -1;
        if (error != 0) close(fds[1]);
    }
    return error == 0 ? pid : -1;
}

bool wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string clock_text(double seconds) {
    char text[32];
    const int s = static_cast<int>(seconds + 0.5);
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

void show_progress(bool final_line) {
    const auto now = std::chrono::steady_clock::now();
    if (!final_line && now - rec.last_progress < std::chrono::milliseconds(200)) return;
    rec.last_progress = now;
    const double wall = std::chrono::duration<double>(now - rec.started).count();
    const double video_seconds = static_cast<double>(rec.frames) / kFramesPerSecond;
    const double speed = wall > 0 ? video_seconds / wall : 0;
    if (final_line) {
        std::fprintf(stderr, "\r\x1b[Krecorded %s: %llu frames, %s of video, %.1fx real time\n", rec.file.c_str(),
                     static_cast<unsigned long long>(rec.frames), clock_text(video_seconds).c_str(), speed);
        return;
    }
    // The run ends with the song, wherever it started.
    const RecordProgress status = rec.progress();
    const double total = static_cast<double>(status.song_length_ms) / 1000.0;
    const double song = static_cast<double>(status.song_ms) / 1000.0;
    const double done = total > 0 ? std::clamp(song / total, 0.0, 1.0) : 0;
    const int width = 24, filled = static_cast<int>(done * width);
    const double left = speed > 0 ? (total - song) / speed : 0;
    std::fprintf(stderr, "\r\x1b[Krecording [%s%s] %llu frames  pos %u row %u  %.1fx real time  %s left",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), '-').c_str(),
                 static_cast<unsigned long long>(rec.frames), status.position, status.row, speed,
                 clock_text(std::max(0.0, left)).c_str());
}

void write_frame() {
    if (rec.failed) return;
    if (std::fwrite(planes.data(), 1, planes.size(), rec.video) != planes.size()) {
        rec.failed = true;
        std::fprintf(stderr, "\nretrace: the video encoder stopped taking frames\n");
        return;
    }
    ++rec.frames;
}

}  // namespace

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
    rec.file = settings.file;
    rec.video_part = rec.file + ".video.part";
    rec.audio_part = rec.file + ".audio.part";
    rec.width = settings.width;
    rec.height = settings.height;
    rec.progress = settings.progress;
    rec.audio = std::fopen(rec.audio_part.c_str(), "wb");
    if (!rec.audio) {
        *why = rec.audio_part + ": " + std::strerror(errno);
        return false;
    }
    int input = -1;
    std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
    rec.encoder = spawn_encoder({"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                 "-s", std::to_string(rec.width) + "x" + std::to_string(rec.height), "-r",
                                 std::to_string(kFramesPerSecond), "-i", "pipe:0", "-c:v", "libx264", "-preset",
                                 "veryfast", "-crf", "18", "-f", "mp4", rec.video_part},
                                &input);
    if (rec.encoder < 0) {
        std::fclose(rec.audio);
        std::remove(rec.audio_part.c_str());
        *why = "cannot start ffmpeg";
        return false;
    }
    rec.video = fdopen(input, "wb");
    rec.active = true;
    rec.started = rec.last_progress = std::chrono::steady_clock::now();
    return true;
}

bool recorder_active() { return rec.active; }

void recorder_frame(std::uint64_t scanout, const MonitorPicture& picture) {
    if (!rec.active) return;
    // Frame n shows at n / 75 s, the time of scan-out n: frames before the
    // first scan-out are black.
    if (rec.frames < scanout) {
        picture_to_yuv420(MonitorPicture{}, rec.width, rec.height);
        while (rec.frames < scanout && !rec.failed) write_frame();
    }
    picture_to_yuv420(picture, rec.width, rec.height);
    write_frame();
    show_progress(false);
}

void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate) {
    if (!rec.active || rec.failed) return;
    rec.mixing_rate = mixing_rate;
    if (std::fwrite(samples, 4, static_cast<std::size_t>(frames), rec.audio) != static_cast<std::size_t>(frames)) {
        rec.failed = true;
        std::fprintf(stderr, "\nretrace: cannot write %s: %s\n", rec.audio_part.c_str(), std::strerror(errno));
    }
}

bool recorder_finish() {
    if (!rec.active) return true;
    rec.active = false;
    const bool wrote_video = std::fclose(rec.video) == 0 && wait_for(rec.encoder) && !rec.failed;
    const bool wrote_audio = std::fclose(rec.audio) == 0;
    bool ok = wrote_video && wrote_audio && rec.frames > 0;
    if (ok) {
        const pid_t mux = spawn_encoder({"-hide_banner", "-loglevel", "error", "-y", "-f", "mp4", "-i", rec.video_part,
                                         "-f", "s16le", "-ar", std::to_string(rec.mixing_rate), "-ac", "2", "-i",
                                         rec.audio_part, "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac",
                                         "-b:a", "192k", "-shortest", "-movflags", "+faststart", rec.file},
                                        nullptr);
        ok = mux >= 0 && wait_for(mux);
    }
    std::remove(rec.video_part.c_str());
    std::remove(rec.audio_part.c_str());
    if (ok)
        show_progress(true);
    else
        std::fprintf(stderr, "\nretrace: the recording %s could not be finished\n", rec.file.c_str());
    return ok;
}
