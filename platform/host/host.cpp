// The host seen from the rest of the platform: the chosen display backend and
// the scan-out count.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/digest.h"
#include "platform/host/display.h"
#include "platform/host/recorder.h"
#include "platform/host/scene_records.h"
#include "platform/music/kit_internal.h"

namespace {

HostOptions options;
std::unique_ptr<Display> display = make_headless_display(options);
std::uint64_t scanouts = 0;
using Clock = std::chrono::steady_clock;
Clock::time_point frame_started = Clock::now();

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

// Everything between two reads of the status port is the frame's own work:
// its drawing and presenting, without the wait for the retrace.
bool host_vertical_retrace() {
    scene_records_frame_done(Clock::now() - frame_started);
    if (options.digest) digest_scanout();
    display->scanout(++scanouts);
    scene_records_scanned_out();
    frame_started = Clock::now();
    return true;
}

std::uint64_t host_scanout_count() { return scanouts; }

std::uint32_t host_display_refresh_millihertz() { return display->refresh_millihertz(); }

void host_pump_events() { display->pump_events(); }

bool host_has_window() { return display->has_window(); }

namespace {

void print_digest() { std::printf("digest %016llx\n", static_cast<unsigned long long>(digest_value())); }

// One report on standard output; false, with why, when it cannot be written there.
bool report(bool asked, const char* name, void (*print)()) {
    if (!asked) return true;
    std::clearerr(stdout);
    print();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "retrace: cannot write the %s: %s\n", name, std::strerror(errno));
    return false;
}

// The reports asked for, of a run that reached its scenes.
bool print_reports() {
    if (!scene_records_any()) return true;
    const bool timeline = report(options.timeline, "timeline", scene_records_print_timeline);
    const bool stats = report(options.stats, "stats", scene_records_print_stats);
    const bool digest = report(options.digest, "digest", print_digest);
    return timeline && stats && digest;
}

}  // namespace

bool host_shutdown(bool keep_recording) {
    bool recorded = true;
    if (keep_recording) recorded = recorder_finish();
    else recorder_abandon();
    display->close();
    host_audio_close();
    const bool reported = print_reports();
    scene_records_clear();
    return recorded && reported;
}

void host_fail(const std::string& why) {
    recorder_end_progress_line();
    std::fprintf(stderr, "retrace: %s\n", why.c_str());
    std::exit(1);
}

void host_reset_for_tests() {
    HostOptions headless;
    headless.headless = true;
    host_configure(headless);
    scanouts = 0;
    scene_records_clear();
    digest_reset();
}
