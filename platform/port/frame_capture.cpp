// Writing scan-outs as PNG files with an index of what was playing. The
// first frame or index line that cannot be written whole ends the run: the
// index names only frames written whole, in whole lines.

#include "platform/port/frame_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/png_file.h"

namespace {

// Empty means capture is off, which frame_capture_due tests before anything else.
std::string frames_dir;
int every_nth = 1;
// Shots before next_shot have had their scan-out and those from it on still wait, which works only
// while the ticks are in ascending order.
std::vector<std::uint32_t> shots;
std::size_t next_shot = 0;
int index_file = -1;    // index.csv, for appending: the start-up code wrote its first line
// The index's length after its last whole line, the point a failed write is cut back to.
off_t index_length = 0;

void close_index() {
    if (index_file >= 0) ::close(index_file);
    index_file = -1;
}

void say_what_was_not_captured(std::uint64_t run_end_tick) {
    if (next_shot >= shots.size()) return;
    std::string ticks;
    for (std::size_t i = next_shot; i < shots.size(); ++i)
        ticks += (ticks.empty() ? "" : ", ") + std::to_string(shots[i]);
    std::fprintf(stderr, "retrace: warning: nothing captured for --shot-at %s: the run ended at tick %llu\n",
                 ticks.c_str(), static_cast<unsigned long long>(run_end_tick));
    next_shot = shots.size();
}

}  // namespace

void frame_capture_start(const std::string& dir, int every, const std::vector<std::uint32_t>& shot_at) {
    close_index();
    frames_dir = dir;
    every_nth = every;
    shots = shot_at;
    next_shot = 0;
}

bool frame_capture_due(std::uint64_t scanout, std::uint64_t tick) {
    if (frames_dir.empty()) return false;
    if (shots.empty()) return (scanout - 1) % static_cast<std::uint64_t>(every_nth) == 0;
    bool due = false;
    // Each requested tick takes the first scan-out at or after it.
    while (next_shot < shots.size() && shots[next_shot] <= tick) {
        due = true;
        ++next_shot;
    }
    return due;
}

bool frame_capture_write(std::uint64_t scanout, const MonitorPicture& picture, const FrameLabel& label,
                         std::string* why) {
    if (picture.pixels.empty()) return true;  // text mode shows in the terminal
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(scanout));
    const std::string path = frames_dir + name;
    if (!write_png(path, picture, why)) {
        std::remove(path.c_str());
        return false;
    }
    const std::string index = frames_dir + "/index.csv";
    if (index_file < 0) {
        index_file = open(index.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        index_length = index_file < 0 ? 0 : lseek(index_file, 0, SEEK_END);
        if (index_file < 0 || index_length < 0) {
            *why = index + ": " + std::strerror(errno);
            return false;
        }
    }
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%llu,%llu,%u,%u,%d\n", static_cast<unsigned long long>(scanout),
                                     static_cast<unsigned long long>(label.tick), label.position, label.row,
                                     label.scene);
    ssize_t written;
    do written = ::write(index_file, line, static_cast<std::size_t>(length));
    while (written < 0 && errno == EINTR);
    if (written != length) {
        const int error = written < 0 ? errno : ENOSPC;
        const bool cut_back = ftruncate(index_file, index_length) == 0;
        std::remove(path.c_str());
        *why = index + ": " + std::strerror(error) + (cut_back ? "" : " (its last line is cut short)");
        return false;
    }
    index_length += length;
    return true;
}

void frame_capture_finish(std::uint64_t tick) {
    close_index();
    say_what_was_not_captured(tick);
}
