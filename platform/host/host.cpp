// The host seen from the rest of the platform: the chosen display backend,
// the scan-out count, and the scene timeline the demo reports.

#include <cstdio>
#include <vector>

#include "platform/host/display.h"
#include "platform/music/kit_internal.h"
#include "platform/timeline.h"

namespace {

HostOptions options;
std::unique_ptr<Display> display = make_headless_display(options);
std::uint64_t scanouts = 0;

struct SceneRecord {
    int scene;
    std::uint32_t first_tick, last_tick;
    std::uint64_t first_scanout, frames;
    std::uint32_t end_position, end_row;
    bool ended;
};
std::vector<SceneRecord> scenes;

}  // namespace

void host_configure(const HostOptions& chosen) {
    options = chosen;
    if (display) display->close();
    display = make_headless_display(options);
}

bool host_open_display(std::string* why) {
    if (options.headless) return true;
    display = make_sdl_display(options, why);
    if (display) return true;
    display = make_headless_display(options);
    return false;
}

const HostOptions& host_options() { return options; }

bool host_is_headless() { return options.headless; }

void host_mode_changed() {
    const bool graphics = adapter_in_graphics_mode();
    if (!graphics && terminal_is_screen()) {
        std::fputs("\x1b[H\x1b[2J", stdout);  // mode 3 clears the screen
        std::fflush(stdout);
    }
    display->mode_changed(graphics);
}

bool host_vertical_retrace() {
    display->scanout(++scanouts);
    return true;
}

std::uint64_t host_scanout_count() { return scanouts; }

std::uint32_t host_display_refresh_millihertz() { return display->refresh_millihertz(); }

void host_pump_events() { display->pump_events(); }

bool host_has_window() { return display->has_window(); }

int host_current_scene() {
    return !scenes.empty() && !scenes.back().ended ? scenes.back().scene : 0;
}

void timeline_scene_started(int scene, std::uint32_t tick) {
    scenes.push_back({scene, tick, tick, scanouts, 0, 0, 0, false});
}

void timeline_scene_ended(int scene, std::uint32_t tick, std::uint32_t position, std::uint32_t row) {
    if (scenes.empty() || scenes.back().scene != scene) return;
    SceneRecord& record = scenes.back();
    record.last_tick = tick;
    record.frames = scanouts - record.first_scanout;
    record.end_position = position;
    record.end_row = row;
    record.ended = true;
}

void host_shutdown() {
    display->close();
    host_audio_close();
    if (options.timeline) {
        for (const SceneRecord& r : scenes)
            std::printf("scene %d first_tick %u last_tick %u frames %llu end_pos %u end_row %u\n", r.scene,
                        r.first_tick, r.last_tick, static_cast<unsigned long long>(r.frames),
                        r.end_position, r.end_row);
        scenes.clear();
    }
    std::fflush(stdout);
}

void host_reset_for_tests() {
    HostOptions headless;
    headless.headless = true;
    host_configure(headless);
    scanouts = 0;
    scenes.clear();
}
