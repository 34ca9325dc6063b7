// Plays the whole demo headless once, as `retrace --headless --sound offline
// --format 1 --stats` from the build folder, and prints what it cost: each
// scene's mean frame cost in frame copies (measured by the run itself), the
// wall and CPU time against the demo's playing time, the peak resident
// memory, and the time from the display menu's key to the first frame. Then,
// on one core, a run that starts at the end (so that every frame is kept)
// and seeks to 50 random ticks: the time from each key to its first exact
// frame, and the memory the kept frames cost.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kTicksPerSecond = 75.0;  // the headless display's rate, which the tick clock follows

struct Run {
    std::string output;
    int status = -1;
    double wall_seconds = 0, cpu_seconds = 0;
    long peak_kib = 0;
};

// Runs retrace in its build folder with these options after the headless
// ones, its output read through a pipe.
bool run_retrace(const std::vector<std::string>& options, Run* run) {
    if (chdir(RETRACE_BINARY_DIR) != 0) {
        std::fprintf(stderr, "whole_run: %s: %s\n", RETRACE_BINARY_DIR, std::strerror(errno));
        return false;
    }
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> words = {"./retrace", "--headless", "--sound", "offline", "--format", "1", "--stats"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "./retrace", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        std::fprintf(stderr, "whole_run: cannot start %s/retrace: %s\n", RETRACE_BINARY_DIR, std::strerror(error));
        return false;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) run->output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return false;
    run->wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run->cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run->peak_kib = usage.ru_maxrss;
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

}  // namespace

// The seeks of the run that prints their figures with --stats.
bool seek_figures(const Run& whole) {
    constexpr int kSeeks = 50;
    constexpr int kLastTick = 17156;
    std::mt19937 random(32);
    std::vector<std::string> options = {"--start-at", std::to_string(kLastTick - 100)};
    for (int i = 0; i < kSeeks; ++i) {
        options.push_back("--press-at");
        options.push_back(std::to_string(3 * (i + 1)) + ":seek=" + std::to_string(random() % kLastTick));
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) std::fprintf(stderr, "whole_run: cannot keep to one core\n");
    Run run;
    if (!run_retrace(options, &run) || run.status != 0) {
        std::fprintf(stderr, "whole_run: the run with seeks failed:\n%s", run.output.c_str());
        return false;
    }
    std::smatch m;
    const std::regex seeks(R"(seeks: (\d+), key to first frame median ([0-9.]+) ms, slowest ([0-9.]+) ms; kept frames ([0-9.]+) MiB)");
    if (!std::regex_search(run.output, m, seeks)) {
        std::fprintf(stderr, "whole_run: the run with seeks printed no figures:\n%s", run.output.c_str());
        return false;
    }
    std::printf("\n%s random seeks on one core, after a start at tick %d:\n", m[1].str().c_str(), kLastTick - 100);
    std::printf("key to first exact frame: median %s ms (goal at most 150), slowest %s ms (goal at most 400)\n",
                m[2].str().c_str(), m[3].str().c_str());
    std::printf("kept frames:             %8s MiB\n", m[4].str().c_str());
    std::printf("peak resident memory:    %8.1f MiB, %.1f MiB beyond the whole run's (goal at most 64)\n",
                static_cast<double>(run.peak_kib) / 1024, static_cast<double>(run.peak_kib - whole.peak_kib) / 1024);
    return true;
}

int main() {
    Run run;
    if (!run_retrace({}, &run)) return 1;
    if (run.status != 0) {
        std::fprintf(stderr, "whole_run: retrace ended with status %d:\n%s", run.status, run.output.c_str());
        return 1;
    }
    // The rows of the --stats table: scene, frames, ticks, mean us, p95 us, mean copies, p95 copies.
    const std::regex row(R"(\n +(\d) +(\d+) +(\d+) +[0-9.]+ +[0-9.]+ +([0-9.]+) +[0-9.]+(?=[ \n]))");
    const std::regex copy(R"(one frame copy = ([0-9.]+) us)");
    const std::regex first_frame(R"(menu key to first frame: ([0-9.]+) ms)");
    std::smatch m;
    std::printf("whole headless run: retrace --headless --sound offline --format 1 --stats\n");
    if (std::regex_search(run.output, m, copy)) std::printf("one 256000-byte frame copy: %s us\n", m[1].str().c_str());
    std::printf("scene  frames  mean frame cost in frame copies\n");
    long ticks = 0;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), row), end; it != end; ++it) {
        std::printf("%5s %7s %14s\n", (*it)[1].str().c_str(), (*it)[2].str().c_str(), (*it)[4].str().c_str());
        ticks += std::stol((*it)[3]);
    }
    const double playing = static_cast<double>(ticks) / kTicksPerSecond;
    std::printf("playing time:            %8.1f s (%ld ticks at 75 Hz)\n", playing, ticks);
    std::printf("wall time:               %8.2f s, playing time / wall time %.1f (goal at least 100)\n",
                run.wall_seconds, playing / run.wall_seconds);
    std::printf("CPU time:                %8.2f s, playing time / CPU time %.1f\n", run.cpu_seconds,
                playing / run.cpu_seconds);
    std::printf("peak resident memory:    %8.1f MiB (goal at most 48)\n", static_cast<double>(run.peak_kib) / 1024);
    if (std::regex_search(run.output, m, first_frame))
        std::printf("menu key to first frame: %8s ms (goal at most 100)\n", m[1].str().c_str());
    return seek_figures(run) ? 0 : 1;
}
