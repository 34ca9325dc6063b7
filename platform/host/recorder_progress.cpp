// The recording's progress line: where the song stands, how fast the run
// goes and how long it has left, and at the end what was recorded.

#include "platform/host/recorder_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/host/recorder_encoder.h"
#include "platform/host/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Plain progress lines, where standard error is no terminal, this far apart.
constexpr auto kPlainProgressEvery = std::chrono::seconds(10);
constexpr auto kBarEvery = std::chrono::milliseconds(200);
constexpr int kBarWidth = 24;

bool bar = false;        // progress as a bar redrawn in place on a terminal
volatile bool bar_shown = false;  // a bar is on the terminal's last line
Clock::time_point started, last_line;

std::string clock_text(double seconds) {
    char text[32];
    const int s = static_cast<int>(seconds + 0.5);
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

// Seconds of video per second of the run so far.
double speed(std::uint64_t frames, Clock::time_point now) {
    const double wall = std::chrono::duration<double>(now - started).count();
    return wall > 0 ? static_cast<double>(frames) / kRecordFramesPerSecond / wall : 0;
}

const char* start_of_line() { return bar ? "\r\x1b[K" : ""; }

}  // namespace

void progress_start() {
    bar = isatty(STDERR_FILENO);
    bar_shown = false;
    started = last_line = Clock::now();
}

void progress_show(std::uint64_t frames, RecordProgress (*status)()) {
    const auto now = Clock::now();
    const auto every = bar ? Clock::duration(kBarEvery) : Clock::duration(kPlainProgressEvery);
    if (now - last_line < every) return;
    last_line = now;
    const double rate = speed(frames, now);
    // The run ends with the song, wherever it started.
    const RecordProgress at = status();
    const double total = static_cast<double>(at.song_length_ms) / 1000.0;
    const double song = static_cast<double>(at.song_ms) / 1000.0;
    const double done = total > 0 ? std::clamp(song / total, 0.0, 1.0) : 0;
    const int filled = static_cast<int>(done * kBarWidth);
    const double left = rate > 0 ? (total - song) / rate : 0;
    char line[256];
    std::snprintf(line, sizeof line, "recording [%s%s] %llu frames  pos %u row %u  %.1fx real time  %s left",
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(kBarWidth - filled), '-').c_str(),
                  static_cast<unsigned long long>(frames), at.position, at.row, rate,
                  clock_text(std::max(0.0, left)).c_str());
    if (!bar) {
        std::fprintf(stderr, "%s\n", line);
        return;
    }
    // Within one row of the terminal, less its last column: a line that
    // wrapped would leave its first row behind at each redraw.
    winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && std::strlen(line) >= size.ws_col)
        line[size.ws_col - 1] = '\0';
    std::fprintf(stderr, "%s%s", start_of_line(), line);
    bar_shown = true;
}

void progress_recorded(const std::string& file, std::uint64_t frames, int cut_by) {
    const double video_seconds = static_cast<double>(frames) / kRecordFramesPerSecond;
    std::string cut;
    if (cut_by) cut = std::string(" (cut short by ") + terminal_signal_name(cut_by) + ")";
    std::fprintf(stderr, "%srecorded %s%s: %llu frames, %s of video, %.1fx real time\n", start_of_line(),
                 file.c_str(), cut.c_str(), static_cast<unsigned long long>(frames),
                 clock_text(video_seconds).c_str(), speed(frames, Clock::now()));
    bar_shown = false;
}

void progress_clear() {
    if (bar_shown) std::fputs("\r\x1b[K", stderr);
    bar_shown = false;
}

bool progress_bar_shown() { return bar_shown; }
