// The recorder's ffmpeg processes, and the video encoder's settings: the
// effort x264 is given on this machine's cores and the rate factor of each
// quality.

#include "platform/host/recorder_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <iterator>

#include "platform/host/video_planes.h"

extern char** environ;

const char kVideoCodec[] = "libx264";

namespace {

std::string ffmpeg = "ffmpeg";  // the program found on the PATH
int spawn_error = 0;            // why the last ffmpeg could not be started
// The ffmpeg processes running, for a signal that ends the program: the video
// encoder and one that checks or muxes, at most. The signal's handler may run
// in any thread, while another one starts an encoder: it sets ending, which
// starts no more, and waits while one is being started (spawning), so that
// every encoder it may have missed is in running before it ends them.
std::atomic<pid_t> running[2] = {};
std::atomic<int> spawning{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler reads these");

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

}  // namespace

std::string encoder_path(const std::string& name) { return "file:" + name; }

// The encoder runs in a process group of its own, so that a Ctrl+C meant for
// the program reaches only the program, which then finishes the recording.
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
    const auto spawn = ffmpeg.find('/') == std::string::npos ? posix_spawnp : posix_spawn;
    // From the start of the process to its place in running, no signal is
    // handled in this thread (the handler would wait for this one), and one
    // handled in another thread waits for it.
    sigset_t every, before;
    sigfillset(&every);
    pthread_sigmask(SIG_BLOCK, &every, &before);
    spawning.fetch_add(1);
    int error = ECANCELED;
    if (!ending.load()) error = spawn(&pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    if (error == 0)
        for (std::atomic<pid_t>& slot : running) {
            pid_t empty = 0;
            if (slot.compare_exchange_strong(empty, pid)) break;
        }
    spawning.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
        close(fds[0]);
        *input = error == 0 ? fds[1] : -1;
        if (error != 0) close(fds[1]);
    }
    spawn_error = error;
    return error == 0 ? pid : -1;
}

int run_encoder(const std::vector<std::string>& arguments, std::FILE* messages) {
    const pid_t pid = spawn_encoder(arguments, nullptr, messages);
    return pid > 0 ? wait_for(pid) : -1;
}

pid_t spawn_video_encoder(int width, int height, RecordQuality quality, const std::string& part, int* input,
                          std::FILE* messages) {
    const int cores = cores_to_use();
    const EncoderEffort& effort = encoder_effort(cores);
    return spawn_encoder(
        {"-hide_banner", "-loglevel", "error", "-y",
         "-f", "rawvideo", "-pix_fmt", "yuv444p", "-s",
         std::to_string(kVideoPlaneWidth) + "x" + std::to_string(kVideoPlaneHeight),
         "-r", std::to_string(kRecordFramesPerSecond), "-i", "pipe:0", "-vf", recorder_filters(width, height),
         "-c:v", kVideoCodec, "-preset", effort.preset, "-tune", "psnr", "-x264-params", effort.tuning,
         "-crf", effort.rate_factor[static_cast<int>(quality)],
         "-threads", std::to_string(std::min(cores, kMostEncoderThreads)),
         "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
         "-f", "mp4", encoder_path(part)},
        input, messages);
}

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

// The first regular file named ffmpeg on the PATH that may be run, as a shell
// would take it (a folder of that name is passed over).
bool recorder_find_encoder(std::string* why) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/ffmpeg";
        struct stat info {};
        if (end > start && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            ffmpeg = candidate;
            return true;
        }
        start = end + 1;
    }
    *why = "--record needs the ffmpeg program, which is not on the PATH (Debian package ffmpeg)";
    return false;
}

// The process leaves running while it has ended but is not yet reaped, when
// its number cannot yet be another process's for a signal's handler to kill.
int wait_for(pid_t pid) {
    siginfo_t ended {};
    while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    for (std::atomic<pid_t>& slot : running) {
        pid_t mine = pid;
        slot.compare_exchange_strong(mine, 0);
    }
    int status = 0;
    int result;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return result < 0 ? -1 : status;
}

void end_encoders_now() {
    ending.store(true);
    while (spawning.load() != 0) poll(nullptr, 0, 1);
    for (std::atomic<pid_t>& slot : running) {
        const pid_t pid = slot.exchange(0);
        if (pid <= 0) continue;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool succeeded(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

bool succeeded_quietly(int status, std::FILE* messages) {
    return succeeded(status) && (!messages || (std::fseek(messages, 0, SEEK_END) == 0 && std::ftell(messages) == 0));
}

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
    if (spawn_error != 0) return "ffmpeg could not be run (" + ffmpeg + ": " + std::strerror(spawn_error) + ")";
    return "ffmpeg could not be run";
}
