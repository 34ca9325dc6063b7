// Writing scan-outs as PNG files with an index of what was playing.

#include "platform/port/frame_capture.h"

#include <cstdio>

#include "platform/host/png_file.h"
#include "platform/music/kit_internal.h"
#include "platform/port/port.h"

namespace {

std::string frames_dir;
int every_nth = 1;
std::vector<std::uint32_t> shots;
std::size_t next_shot = 0;
std::FILE* index_file = nullptr;

}  // namespace

void frame_capture_start(const std::string& dir, int every, const std::vector<std::uint32_t>& shot_at) {
    frame_capture_finish();
    frames_dir = dir;
    every_nth = every;
    shots = shot_at;
    next_shot = 0;
}

bool frame_capture_due(std::uint64_t scanout) {
    if (frames_dir.empty()) return false;
    if (shots.empty()) return (scanout - 1) % static_cast<std::uint64_t>(every_nth) == 0;
    const std::uint64_t tick = timer_ticks();
    bool due = false;
    // Each requested tick takes the first scan-out at or after it.
    while (next_shot < shots.size() && shots[next_shot] <= tick) {
        due = true;
        ++next_shot;
    }
    return due;
}

void frame_capture_write(std::uint64_t scanout, const MonitorPicture& picture) {
    if (picture.pixels.empty()) return;  // text mode shows in the terminal
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(scanout));
    std::string why;
    if (!write_png(frames_dir + name, picture, &why)) {
        std::fprintf(stderr, "retrace: frame not written: %s\n", why.c_str());
        return;
    }
    if (!index_file) {
        index_file = std::fopen((frames_dir + "/index.csv").c_str(), "w");
        if (!index_file) return;
        std::fputs("scanout,tick,position,row,scene\n", index_file);
    }
    PlayStatus status{};
    music_current_status(&status);
    std::fprintf(index_file, "%llu,%llu,%u,%u,%d\n", static_cast<unsigned long long>(scanout),
                 static_cast<unsigned long long>(timer_ticks()), status.position, status.row, port_current_scene());
}

void frame_capture_finish() {
    if (index_file) std::fclose(index_file);
    index_file = nullptr;
}
