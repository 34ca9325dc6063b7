// Records the whole demo once, as `retrace --record FILE` from the build
// folder (extra arguments go to it and to the headless run the frames are
// compared with, e.g. --quality small or --start-scene 6), and prints what the
// recording cost and what it holds: its speed against real time, its size,
// the peak resident memory of the demo and of the encoder, each scene's PSNR
// against the same frames scaled without loss, and how far the picture is from
// the sound that drove it. `record_run --binary-dir DIR ...` measures the
// retrace built in DIR.
//
// PSNR: a headless run writes every 25th scan-out as PNG; ffmpeg converts each
// to BT.709 (as the recorder does, to within a step of rounding) and scales it
// through the recorder's own filters (what the encoder is given, before any
// loss) and compares it with the same frame decoded from the video, plane by
// plane (Y, U, V weighed by their sizes); a scene's figure is taken from its
// frames' mean squared error. The offset: every darkening of scene 6 (on song
// rows 4n + 2) against the first onset of the sound around it, read back from
// the file.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/recorder_encoder.h"
#include "tests/support/recording_probe.h"
#include "tests/support/run_command.h"

extern char** environ;

namespace {

constexpr double kFramesPerSecond = 75.0;
constexpr int kEvery = 25;  // scan-outs between the frames compared
constexpr int kWidth = 1440, kHeight = 1080;

struct Recorded {
    std::string messages;
    int status = -1;
    double wall_seconds = 0;
    long demo_kib = 0, encoder_kib = 0, sampled_total_kib = 0;  // peaks
};

long status_kib(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

std::vector<pid_t> children(pid_t pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> result;
    for (pid_t child; list >> child;) result.push_back(child);
    return result;
}

// Runs retrace with these arguments in its build folder, its standard error
// read through a pipe, and watches the memory of it and of its encoders every
// 20 ms: each process's peak (VmHWM) as last seen, and the sum of what they
// hold at once.
bool record(const std::vector<std::string>& arguments, Recorded* run) {
    int err[2];
    if (pipe(err) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    std::vector<char*> argv{const_cast<char*>("./retrace")};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "./retrace", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    if (error != 0) {
        close(err[0]);
        std::fprintf(stderr, "record_run: cannot start retrace: %s\n", std::strerror(error));
        return false;
    }
    std::thread reader([&] {
        char buffer[4096];
        ssize_t got;
        while ((got = read(err[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0) run->messages.append(buffer, static_cast<std::size_t>(got));
    });
    std::map<pid_t, long> encoder_peaks;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return false;
        run->demo_kib = std::max(run->demo_kib, status_kib(pid, "VmHWM:"));
        long total = status_kib(pid, "VmRSS:");
        for (pid_t child : children(pid)) {
            encoder_peaks[child] = std::max(encoder_peaks[child], status_kib(child, "VmHWM:"));
            total += status_kib(child, "VmRSS:");
        }
        run->sampled_total_kib = std::max(run->sampled_total_kib, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    close(err[0]);
    run->wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& [child, kib] : encoder_peaks) run->encoder_kib = std::max(run->encoder_kib, kib);
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

double psnr(double mse) { return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0; }

// Each compared frame's scene, in the order of the PNG files: index.csv's rows.
std::vector<int> scenes_of_frames(const std::string& dir, std::vector<long>* scanouts) {
    std::ifstream index(dir + "/index.csv");
    std::string line;
    std::getline(index, line);
    std::vector<int> scenes;
    while (std::getline(index, line)) {
        long scanout = 0, tick = 0, position = 0, row = 0, scene = 0;
        if (std::sscanf(line.c_str(), "%ld,%ld,%ld,%ld,%ld", &scanout, &tick, &position, &row, &scene) != 5) continue;
        scanouts->push_back(scanout);
        scenes.push_back(static_cast<int>(scene));
    }
    return scenes;
}

}  // namespace

int main(int argc, char** argv) {
    // --binary-dir DIR measures another build's retrace.
    const bool elsewhere = argc > 2 && std::strcmp(argv[1], "--binary-dir") == 0;
    const char* binary_dir = elsewhere ? argv[2] : RETRACE_BINARY_DIR;
    if (chdir(binary_dir) != 0) {
        std::fprintf(stderr, "record_run: %s: %s\n", binary_dir, std::strerror(errno));
        return 1;
    }
    char temp[] = "/tmp/retrace-record-run-XXXXXX";
    const std::string dir = mkdtemp(temp);
    const std::string video = dir + "/demo.mp4", frames = dir + "/frames";
    std::vector<std::string> arguments{"--record", video};
    std::string extra;
    for (int i = elsewhere ? 3 : 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
        extra += std::string(" '") + argv[i] + "'";
    }

    Recorded run;
    if (!record(arguments, &run)) return 1;
    std::smatch m;
    if (run.status != 0 || !std::regex_search(run.messages, m, std::regex(R"(recorded .*: (\d+) frames)"))) {
        std::fprintf(stderr, "record_run: retrace ended with status %d:\n%s\n", run.status, run.messages.c_str());
        return 1;
    }
    const long recorded_frames = std::stol(m[1]);
    const double video_seconds = static_cast<double>(recorded_frames) / kFramesPerSecond;
    struct stat info {};
    stat(video.c_str(), &info);
    std::string shown = "retrace";
    for (const std::string& a : arguments) shown += " " + a;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof cores, &cores);
    std::printf("whole recording: %s (on %d cores)\n", shown.c_str(), CPU_COUNT(&cores));
    std::printf("video:                   %8.1f s (%ld frames at 75 Hz)\n", video_seconds, recorded_frames);
    std::printf("wall time:               %8.2f s, %.2fx real time (goal at least 4)\n", run.wall_seconds,
                video_seconds / run.wall_seconds);
    std::printf("file size:               %8.1f MB (goal at most 80)\n", static_cast<double>(info.st_size) / 1e6);
    std::printf("peak resident memory:    %8.1f MiB demo + %.1f MiB encoder = %.1f MiB (goal at most 150);"
                " at once, sampled: %.1f MiB\n",
                mib(run.demo_kib), mib(run.encoder_kib), mib(run.demo_kib + run.encoder_kib),
                mib(run.sampled_total_kib));

    const CommandResult headless = run_command("./retrace --headless --sound offline --format 1 --frames '" + frames +
                                               "' --every " + std::to_string(kEvery) + extra + " </dev/null >/dev/null 2>&1");
    std::vector<long> scanouts;
    const std::vector<int> scenes = scenes_of_frames(frames, &scanouts);
    if (headless.status != 0 || scenes.empty()) {
        std::fprintf(stderr, "record_run: the headless run wrote no frames\n");
        return 1;
    }
    // The PNG files in their order, numbered without gaps for ffmpeg.
    mkdir((dir + "/seq").c_str(), 0777);
    for (std::size_t i = 0; i < scanouts.size(); ++i) {
        char from[64], to[64];
        std::snprintf(from, sizeof from, "/%06ld.png", scanouts[i]);
        std::snprintf(to, sizeof to, "/seq/%06zu.png", i);
        if (symlink((frames + from).c_str(), (dir + to).c_str()) != 0) return 1;
    }
    const std::string stats = dir + "/psnr.log";
    // Decoded frame n is scan-out n; the PNG files are scan-outs 1, 26, 51...
    const CommandResult compared = run_command(
        "ffmpeg -v error -nostdin -i '" + video + "' -framerate 75 -i '" + dir + "/seq/%06d.png' -filter_complex \"" +
        "[0:v]select='eq(mod(n\\," + std::to_string(kEvery) + ")\\,1)',setpts=N/(75*TB)[dis];[1:v]" +
        "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p," + recorder_filters(kWidth, kHeight) +
        ",setpts=N/(75*TB)[ref];[dis][ref]psnr=stats_file='" + stats +
        "'\" -f null - 2>&1");
    std::ifstream log(stats);
    std::map<int, std::pair<double, int>> by_scene;  // sum of mse, frames
    std::string line;
    for (std::size_t i = 0; std::getline(log, line) && i < scenes.size(); ++i) {
        const std::size_t at = line.find("mse_avg:");
        if (at == std::string::npos) continue;
        by_scene[scenes[i]].first += std::atof(line.c_str() + at + 8);
        ++by_scene[scenes[i]].second;
    }
    if (compared.status != 0 || by_scene.empty()) {
        std::fprintf(stderr, "record_run: ffmpeg could not compare the frames:\n%s", compared.output.c_str());
        return 1;
    }
    std::printf("scene  frames compared  PSNR dB (goal at least 40)\n");
    for (const auto& [scene, sum] : by_scene)
        std::printf("%5d %16d %8.2f\n", scene, sum.second, psnr(sum.first / sum.second));

    RecordingTracks tracks;
    std::string why;
    if (!read_recording(video, &tracks, &why)) {
        std::fprintf(stderr, "record_run: %s\n", why.c_str());
        return 1;
    }
    long first6 = -1, first7 = -1;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == 6 && first6 < 0) first6 = scanouts[i];
        if (scenes[i] == 7 && first7 < 0) first7 = scanouts[i];
    }
    const SyncOffsets sync = picture_after_sound(tracks, static_cast<int>(first6), static_cast<int>(first7), 6.0);
    std::printf("picture after sound:     %8.2f scan-outs on average over %d beats of scene 6, from %.2f to %.2f"
                " (goal within 1)\n",
                sync.mean, sync.events, sync.earliest, sync.latest);
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
