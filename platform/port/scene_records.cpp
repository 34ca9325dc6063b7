// The scenes as the demo reports them: when each started and ended, and what
// each of its frames cost; and how long the first frame took to show after the
// display menu's key. Printed at exit as the timeline and the stats.

#include "platform/port/scene_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct SceneRecord {
    int scene;
    std::uint32_t first_tick, last_tick;
    std::uint64_t first_scanout, frames;
    std::uint32_t end_position, end_row;
    bool ended;
    std::vector<double> frame_costs;  // nanoseconds
    std::chrono::steady_clock::time_point started, finished;
};
std::vector<SceneRecord> scenes;

// A scene draws its first frame before its first wait for the retrace and
// presents it after; the scan-out after that one shows it.
constexpr std::uint64_t kScanoutShowingFirstFrame = 2;
std::optional<std::chrono::steady_clock::time_point> menu_key_read, first_frame_shown;

// The machine's own yardstick: the best of many copies of one 256000-byte frame.
double frame_copy_nanoseconds() {
    static std::vector<unsigned char> from(256000, 1), to(256000);
    double best = 1e18;
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), from.size());
        const auto end = std::chrono::steady_clock::now();
        asm volatile("" : : "r"(to.data()) : "memory");
        best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count());
    }
    return best;
}

// Scene n's name, quoted after the words given, or nothing where the table
// has none.
std::string quoted_name(const TimelineScenes& names, int scene, const char* before) {
    if (scene < 1 || scene > names.count) return {};
    return std::string(before) + "\"" + names.names[scene - 1] + "\"";
}

}  // namespace

void scene_records_started(int scene, std::uint32_t tick, std::uint64_t scanouts) {
    const auto now = std::chrono::steady_clock::now();
    scenes.push_back({scene, tick, tick, scanouts, 0, 0, 0, false, {}, now, now});
}

bool scene_records_ended(int scene, std::uint32_t tick, std::uint64_t scanouts, SongPoint end, EndedScene* ended) {
    if (scenes.empty() || scenes.back().scene != scene || scenes.back().ended) return false;
    SceneRecord& record = scenes.back();
    record.last_tick = tick;
    record.frames = scanouts - record.first_scanout;
    record.end_position = end.position;
    record.end_row = end.row;
    record.ended = true;
    record.finished = std::chrono::steady_clock::now();
    *ended = {record.first_tick, record.frames};
    return true;
}

void scene_records_program_read_key() {
    if (scenes.empty()) menu_key_read = std::chrono::steady_clock::now();
}

int scene_records_current_scene() { return !scenes.empty() && !scenes.back().ended ? scenes.back().scene : 0; }

void scene_records_frame_done(std::chrono::steady_clock::duration cost, std::uint64_t scanouts) {
    if (scenes.empty() || scenes.back().ended) return;
    SceneRecord& record = scenes.back();
    // The first wait of a scene ends its set-up, not a frame.
    if (scanouts == record.first_scanout) return;
    record.frame_costs.push_back(std::chrono::duration<double, std::nano>(cost).count());
}

void scene_records_scanned_out(std::uint64_t scanouts) {
    if (first_frame_shown || scenes.size() != 1) return;
    if (scanouts == scenes.front().first_scanout + kScanoutShowingFirstFrame)
        first_frame_shown = std::chrono::steady_clock::now();
}

// A scene the run stopped in (a music error, a failed write) shows how far
// it got: its frames and ticks so far, and where the song stood.
void scene_records_print_timeline(const TimelineScenes& names, const RunPoint& now) {
    for (SceneRecord r : scenes) {
        if (!r.ended) {
            r.last_tick = now.tick;
            r.frames = now.scanouts - r.first_scanout;
            r.end_position = now.song.position;
            r.end_row = now.song.row;
        }
        if (r.scene == 0) {
            std::printf("seek from_tick %u to_tick %u\n", r.first_tick, r.last_tick);
            continue;
        }
        std::printf("scene %d first_tick %u last_tick %u frames %llu end_pos %u end_row %u%s\n", r.scene,
                    r.first_tick, r.last_tick, static_cast<unsigned long long>(r.frames), r.end_position,
                    r.end_row, quoted_name(names, r.scene, " name ").c_str());
    }
}

void scene_records_print_stats(const TimelineScenes& names, bool real_time) {
    const double copy = frame_copy_nanoseconds();
    std::printf("frame cost per scene (drawing and presenting; one frame copy = %.1f us)\n", copy / 1000);
    std::printf("scene  frames   ticks   mean us    p95 us   mean copies   p95 copies  name\n");
    for (SceneRecord r : scenes) {
        if (r.scene == 0) continue;
        double mean = 0, p95 = 0;
        if (!r.frame_costs.empty()) {
            for (double c : r.frame_costs) mean += c;
            mean /= static_cast<double>(r.frame_costs.size());
            std::sort(r.frame_costs.begin(), r.frame_costs.end());
            p95 = r.frame_costs[r.frame_costs.size() * 95 / 100];
        }
        std::printf("%5d %7llu %7u %9.1f %9.1f %13.2f %12.2f%s\n", r.scene, static_cast<unsigned long long>(r.frames),
                    r.last_tick - r.first_tick, mean / 1000, p95 / 1000, mean / copy, p95 / copy,
                    quoted_name(names, r.scene, "  ").c_str());
    }
    if (menu_key_read && first_frame_shown)
        std::printf("menu key to first frame: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(*first_frame_shown - *menu_key_read).count());
    if (scenes.empty() || !real_time) return;
    // In real time: how the tick clock kept to the wall clock over the scenes.
    const double wall = std::chrono::duration<double>(scenes.back().finished - scenes.front().started).count();
    if (wall > 0)
        std::printf("ticks per second of wall time: %.3f\n", (scenes.back().last_tick - scenes.front().first_tick) / wall);
}

// A seek is kept as a record of no scene, ended, between the scenes' own.
void scene_records_seek(std::uint32_t from_tick, std::uint32_t to_tick) {
    const auto now = std::chrono::steady_clock::now();
    scenes.push_back({0, from_tick, to_tick, 0, 0, 0, 0, true, {}, now, now});
}

bool scene_records_any() { return !scenes.empty(); }

void scene_records_clear() {
    scenes.clear();
    menu_key_read.reset();
    first_frame_shown.reset();
}
