#include "platform/host/recorder.h"

#include <fcntl.h>
#include <sched.h>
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
#include <vector>

extern char** environ;

namespace {

constexpr int kFramesPerSecond = 75;
// The demo's one graphics mode: the encoder takes every picture at this size.
constexpr int kPictureWidth = 320, kPictureHeight = 200;
// A picture drawn from the play status read at scan-out n is in video memory
// at scan-out n + 2 (drawn, then the wait for the next retrace, then copied),
// and that status names the tick heard by scan-out n, which began up to one
// period before it. The sound is placed two and a half periods later than it
// was heard, so that each tick starts within half a period of the first
// picture it drove.
constexpr int kSoundDelayHalfPeriods = 5;

// x264 for flat-coloured pixel art at 75 Hz: no psychovisual tuning or
// adaptive quantization, which spend bits on texture the pictures do not
// have; the macroblock tree over a lookahead of 10 frames, which favours what
// the next frames keep (the overlays, the backdrop); the diamond motion search
// and whole macroblocks for motion, enough for pictures that move by whole
// source pixels, and a fifth faster than the smaller partitions for 7% more
// file. Rate factors by RecordQuality: good keeps every scene above 40 dB
// PSNR, small about 85 MB for the whole demo at 1440x1080.
const char* const kRateFactor[] = {"34", "22", "16"};
// Beyond 8 frame threads the encoder gains little speed and holds 10 MB more a
// thread at 1440x1080.
constexpr int kMostEncoderThreads = 8;

struct Recording {
    bool active = false;
    bool failed = false;
    std::string file, video_part, audio_part, muxed_part;
    int width = 0, height = 0;
    int mixing_rate = 44100;
    pid_t encoder = -1;
    std::FILE* video = nullptr;  // the encoder's standard input
    std::FILE* audio = nullptr;
    std::uint64_t audio_frames = 0;  // sample frames in the audio part, silence first
    RecordProgress (*progress)() = nullptr;
    std::uint64_t frames = 0;
    std::chrono::steady_clock::time_point started, last_progress;
};
Recording rec;
std::vector<std::uint32_t> frame;  // the encoder's input: 0x00RRGGBB, bgr0 in memory

// Text mode is black; a picture of another size is sampled to the encoder's.
void picture_to_frame(const MonitorPicture& p) {
    frame.resize(static_cast<std::size_t>(kPictureWidth) * kPictureHeight);
    if (p.pixels.empty()) {
        std::fill(frame.begin(), frame.end(), 0);
    } else if (p.width == kPictureWidth && p.height == kPictureHeight) {
        std::copy(p.pixels.begin(), p.pixels.end(), frame.begin());
    } else {
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x)
                frame[static_cast<std::size_t>(y) * kPictureWidth + x] =
                    p.pixels[static_cast<std::size_t>(y * p.height / kPictureHeight) * p.width +
                             x * p.width / kPictureWidth];
    }
}

// As x264 itself would choose, one and a half a core the run may use, but
// no more than kMostEncoderThreads.
int encoder_threads() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return std::clamp(count * 3 / 2, 1, kMostEncoderThreads);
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
    if (std::fwrite(frame.data(), 4, frame.size(), rec.video) != frame.size()) {
        rec.failed = true;
        std::fprintf(stderr, "\nretrace: the video encoder stopped taking frames\n");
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
    std::fprintf(stderr, "\nretrace: cannot write %s: %s\n", rec.audio_part.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

std::string recorder_filters(int width, int height) {
    // The largest even 4:3 box in the frame, and the largest multiple of the
    // picture that fits it.
    const int box_w = std::min(width, height * 4 / 3) & ~1, box_h = std::min(height, width * 3 / 4) & ~1;
    const int kx = std::max(1, box_w / kPictureWidth), ky = std::max(1, box_h / kPictureHeight);
    std::string chain = "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p,scale=" +
                        std::to_string(kx * kPictureWidth) + ":" + std::to_string(ky * kPictureHeight) +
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
    rec.file = settings.file;
    rec.video_part = rec.file + ".video.part";
    rec.audio_part = rec.file + ".audio.part";
    rec.muxed_part = rec.file + ".part";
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
    rec.encoder = spawn_encoder(
        {"-hide_banner", "-loglevel", "error", "-y",
         // The picture as the monitor shows it, 0x00RRGGBB words.
         "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", std::to_string(kPictureWidth) + "x" + std::to_string(kPictureHeight),
         "-r", std::to_string(kFramesPerSecond), "-i", "pipe:0", "-vf", recorder_filters(rec.width, rec.height),
         "-c:v", "libx264", "-preset", "veryfast", "-tune", "psnr", "-x264-params", "me=dia:partitions=i8x8,i4x4", "-crf",
         kRateFactor[static_cast<int>(settings.quality)], "-threads", std::to_string(encoder_threads()),
         "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
         "-f", "mp4", rec.video_part},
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
        picture_to_frame(MonitorPicture{});
        while (rec.frames < scanout && !rec.failed) write_frame();
    }
    picture_to_frame(picture);
    write_frame();
    show_progress(false);
}

void recorder_audio(const std::int16_t* samples, int frames, int mixing_rate, std::uint64_t heard_at) {
    if (!rec.active || rec.failed) return;
    rec.mixing_rate = mixing_rate;
    // Where these samples go in the video: silence up to them, and a part of
    // them that would overlap what is written already is dropped.
    const std::uint64_t at =
        heard_at + static_cast<std::uint64_t>(kSoundDelayHalfPeriods * mixing_rate / (2 * kFramesPerSecond));
    static const std::int16_t silence[2 * 1024] = {};
    while (rec.audio_frames < at)
        if (!write_audio(silence, static_cast<std::size_t>(std::min<std::uint64_t>(at - rec.audio_frames, 1024))))
            return;
    const std::uint64_t skip = std::min<std::uint64_t>(rec.audio_frames - at, static_cast<std::uint64_t>(frames));
    write_audio(samples + 2 * skip, static_cast<std::size_t>(frames) - skip);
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
                                         "-b:a", "192k", "-shortest", "-movflags", "+faststart", "-f", "mp4",
                                         rec.muxed_part},
                                        nullptr);
        ok = mux >= 0 && wait_for(mux) && std::rename(rec.muxed_part.c_str(), rec.file.c_str()) == 0;
    }
    std::remove(rec.video_part.c_str());
    std::remove(rec.audio_part.c_str());
    std::remove(rec.muxed_part.c_str());
    if (ok)
        show_progress(true);
    else
        std::fprintf(stderr, "\nretrace: the recording %s could not be finished\n", rec.file.c_str());
    return ok;
}
