// The display clock and the wiring of one run. Every scan-out sets going, in
// this order: a kept frame where one is due, the scene records close the
// frame's cost, and on the simulated display the timer and the music advance
// one period; a scan-out of a replay ends there, unseen. A shown one goes to
// the digest and the frame log, has the scripted keys typed, and goes to the
// window (which returns at the display's next period, when a host without
// threads has the kit's timer catch up), the recorder and the PNG frames;
// the scene records note it. Paused, the same picture is shown again until a
// key. The demo's reports of its scenes arrive here too, through the
// timeline: the port hands the scene records, the digest and the kit what
// each needs of them, and takes the seeks the player asks for.

#include "platform/port/port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dos/dos_port.h"
#include "platform/host/audio.h"
#include "platform/host/display.h"
#include "platform/host/recorder.h"
#include "platform/host/terminal.h"
#include "platform/port/digest.h"
#include "platform/port/frame_capture.h"
#include "platform/port/kept_frames.h"
#include "platform/port/port_internal.h"
#include "platform/port/scene_records.h"
#include "platform/video/adapter.h"

std::unique_ptr<Display> g_port_display = make_headless_display();

namespace {

using Clock = std::chrono::steady_clock;

PortOptions options;
TimelineScenes named_scenes{};  // the demo's, for the reports
// The state the tests' seams read, under the name the wiring below uses.
std::unique_ptr<Display>& display = g_port_display;
// The port drives the kit's clock, one display period a scan-out: on the
// headless display, and in a window that plays as a player or loops.
bool simulated = true;
std::uint64_t scanouts = 0;
std::size_t next_key = 0;  // the first scripted key not typed yet
bool stop_pressed = false;  // a stop signal's key is typed
MonitorPicture picture;
Clock::time_point frame_started = Clock::now();
PlayStatus last_heard{};  // the song at the latest scan-out of a scene

// The seek. The timeline's scan-outs are `scanouts`, which a seek sets back
// or forward; the pictures shown are `shown`, which only grows.
constexpr std::uint64_t kKeepEvery = 512;  // scan-outs between kept frames
std::uint64_t shown = 0;
int running_scene = 0;  // on the timeline, shown or not
std::size_t next_press = 0;
bool paused = false;
bool step_forward = false;  // paused: one frame more, then paused again
std::FILE* frame_log = nullptr;
std::optional<std::uint32_t> seek_from_tick;  // a seek's, until it lands
Clock::time_point seek_asked;                 // when the seek was asked for
std::vector<double> seek_latencies_ms;        // from the key to the first frame of each

constexpr std::uint8_t kScriptedKey = ' ';

void mode_changed(bool graphics) {
    if (!graphics) terminal_clear_screen();  // mode 3 clears the screen
    display->mode_changed(graphics);
}

void pump_window() { display->pump_events(); }

bool window_open() { return display->has_window(); }

// A scripted key is typed at the first scan-out at or after its tick; a
// signal that asks the run to stop types one at once.
void press_scripted_keys() {
    if (terminal_stop_signal() && !stop_pressed) {
        keyboard_push(kScriptedKey);
        stop_pressed = true;
    }
    const std::uint64_t tick = timer_ticks();
    while (next_key < options.key_at.size() && options.key_at[next_key] <= tick) {
        keyboard_push(kScriptedKey);
        ++next_key;
    }
}

// Only a run that can seek keeps frames to seek to: a simulated one with
// the player's keys, or one that loops.
bool keeps_frames() { return simulated && (!options.presses.empty() || options.player || options.loop); }

// The player in a window: what its overlay shows, and for how long after a key.
constexpr std::uint64_t kOverlayScanouts = 150;  // two seconds
constexpr std::uint64_t kLoopBlackScanouts = 75;  // the second of black between two runs
constexpr std::uint8_t kQuitKey = 0x1B;
TimelinePoint last_point{};
std::uint64_t overlay_until = 0;  // shown count
bool help_shown = false;
bool muted = false;

TimelinePoint point_now() {
    SongPlace place{};
    music_current_place(&place);
    return {static_cast<std::uint32_t>(timer_ticks()), place, running_scene};
}

void press(const PlayerPress& key, const TimelinePoint& point) {
    const PlayerAction action = player_action(key, paused, scanouts, point, named_scenes.count);
    if (action.quit) {
        // The demo ends at the end of its frame, as on any key of a plain run.
        paused = false;
        keyboard_push(kQuitKey);
        return;
    }
    if (action.toggle_pause) {
        paused = !paused;
        music_hold_device(paused);
    }
    if (action.step_forward) step_forward = true;
    if (action.seek) {
        seek_request(action.target);
        seek_asked = Clock::now();
    }
    overlay_until = shown + kOverlayScanouts;
}

// The player's scripted keys due at this picture, in the order given.
void press_player_keys(const TimelinePoint& point) {
    while (next_press < options.presses.size() && options.presses[next_press].at_shown <= shown)
        press(options.presses[next_press++], point);
}

// A key of the player's window, as it comes: one seek at a time.
void window_key(WindowKey key) {
    if (key == WindowKey::fullscreen) display->toggle_fullscreen();
    if (key == WindowKey::help) help_shown = !help_shown;
    if (key == WindowKey::mute) {
        muted = !muted;
        music_mute(muted);
        overlay_until = shown + kOverlayScanouts;
    }
    const std::optional<PlayerKey> player = player_key_of(key);
    if (player && (!seek_requested() || *player == PlayerKey::quit)) press({0, *player, {}}, last_point);
}

// A seek the window asks for to a tick: the latest asked wins.
void window_seek(std::uint32_t tick) { press({0, PlayerKey::seek, {SeekTarget::Kind::tick, tick, {}}}, last_point); }

// While paused, or for a while after a key: where the run is; help on top.
void update_overlay(const TimelinePoint& point) {
    if (!display->has_window() || !options.player) return;
    display->show_overlay(player_overlay({point, paused || shown < overlay_until, paused, muted, help_shown}, named_scenes));
    display->show_place({point.tick, point.scene, paused});
}

// One line for each picture shown: the pictures shown before it, the
// timeline's scan-out, its tick, the song's position, row and tick in the
// row, and a hash of the picture.
void log_frame(const TimelinePoint& point) {
    if (!frame_log) return;
    std::fprintf(frame_log, "%llu %llu %u %u %u %u %016llx\n", static_cast<unsigned long long>(shown),
                 static_cast<unsigned long long>(scanouts), point.tick, point.song.position, point.song.row,
                 point.song.tick, static_cast<unsigned long long>(digest_of_visible_memory()));
}

RecordProgress record_progress() {
    PlayStatus status{};
    music_current_status(&status);
    return {music_song_time_ms(), music_song_length_ms(), status.position, status.row};
}

void tell_the_kit() {
    music_configure_host({options.headless, display->refresh_millihertz(), options.sound, options.mixing_rate,
                          !options.headless && (options.player || options.loop)});
}

// Ends the run at once with status 1, saying why: a frame or a video that
// cannot be written.
[[noreturn]] void fail_run(const std::string& why) {
    recorder_end_progress_line();
    std::fprintf(stderr, "retrace: %s\n", why.c_str());
    std::exit(1);
}

void capture_frame() {
    PlayStatus status{};
    music_current_status(&status);
    const FrameLabel label{timer_ticks(), status.position, status.row, scene_records_current_scene()};
    std::string why;
    if (!frame_capture_write(shown, picture, label, &why)) fail_run("cannot write frames: " + why);
}

}  // namespace

void port_configure(const PortOptions& chosen, const TimelineScenes& demo_scenes) {
    options = chosen;
    named_scenes = demo_scenes;
    scanouts = 0;
    last_heard = {};
    scene_records_clear();
    digest_reset();
    std::sort(options.shot_at.begin(), options.shot_at.end());
    std::sort(options.key_at.begin(), options.key_at.end());
    display->close();
    display = make_headless_display();
    simulated = true;
    next_key = 0;
    stop_pressed = false;
    shown = 0;
    running_scene = 0;
    next_press = 0;
    paused = step_forward = false;
    help_shown = muted = false;
    overlay_until = 0;
    seek_reset();
    seek_latencies_ms.clear();
    if (options.start_at) seek_start_at(*options.start_at);
    if (!options.frame_log.empty() && !(frame_log = std::fopen(options.frame_log.c_str(), "w")))
        fail_run("cannot write " + options.frame_log + ": " + std::strerror(errno));
    frame_capture_start(options.frames_dir, options.every, options.shot_at);
    dos_install_video_card({adapter_int10, adapter_read_port, adapter_write_port, adapter_physical_memory});
    adapter_install_hooks({mode_changed, port_scanout});
    keyboard_install_hooks({pump_window, window_open, scene_records_program_read_key, seek_replaying});
    tell_the_kit();
}

bool port_open_display(std::string* why) {
    if (options.headless) return true;
    std::unique_ptr<Display> window = make_window_display(
        {options.fullscreen, options.scale, options.filter, options.player ? window_key : nullptr,
         options.player || options.loop, options.player ? window_seek : nullptr},
        keyboard_push, why);
    if (!window) return false;
    display = std::move(window);
    simulated = options.player || options.loop;
    tell_the_kit();
    return true;
}

bool port_start_recording(std::string* why) {
    return recorder_start({options.record_file, options.record_width, options.record_height, options.force,
                           options.mixing_rate, options.record_quality, record_progress},
                          why);
}

namespace {

// A picture of the timeline's scan-out goes out: to the digest, the log, the
// window, the recorder and the PNG frames.
void show_scanout(const TimelinePoint& point) {
    if (options.digest) digest_scanout();
    log_frame(point);
    ++shown;
    last_point = point;
    update_overlay(point);
    if (simulated) {
        press_scripted_keys();
        press_player_keys(point);
    }
    const bool capture = simulated && frame_capture_due(shown, timer_ticks());
    const bool record = simulated && recorder_active();
    if (display->has_window() || record || capture) adapter_monitor_picture(&picture);
    display->scanout(picture);
    if (!options.headless) music_poll();
    if (record && !recorder_frame(shown, picture)) fail_run(recorder_failure());
    if (capture) capture_frame();
    if (running_scene != 0) music_current_status(&last_heard);
    scene_records_scanned_out(shown);
}

// The first picture after a replay: the scene it lands in is recorded from here.
void seek_landed(std::uint32_t tick) {
    if (!seek_from_tick) return;
    scene_records_seek(*seek_from_tick, tick);
    seek_from_tick.reset();
    seek_latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - seek_asked).count());
}

void land(const TimelinePoint& point) {
    seek_landed(point.tick);
    if (scene_records_current_scene() == 0) {
        digest_scene_started();
        scene_records_started(point.scene, point.tick, shown);
    }
}

}  // namespace

// Everything between two reads of the status port is the frame's own work:
// its drawing and presenting, without the wait for the retrace. On the
// simulated display a frame is kept every kKeepEvery scan-outs of a scene,
// as the state stands before that scan-out.
void port_scanout() {
    const bool replaying = seek_replaying();
    if (keeps_frames() && running_scene != 0 && scanouts % kKeepEvery == 0 && !kept_frames_have(scanouts, true))
        kept_frames_take(scanouts, running_scene, true);
    if (!replaying) scene_records_frame_done(Clock::now() - frame_started, shown);
    ++scanouts;
    if (simulated) music_simulated_scanout(scanouts);
    const TimelinePoint point = point_now();
    if (keeps_frames()) seek_note_scanout(scanouts, point);
    if (replaying) {
        if (!seek_arrived(scanouts, point)) return;
        land(point);
    }
    show_scanout(point);
    // Paused, the same picture is shown again until a key resumes, steps or seeks.
    while (paused && !step_forward && !seek_requested()) show_scanout(point);
    step_forward = false;
    frame_started = Clock::now();
}

std::uint64_t port_scanout_count() { return scanouts; }

int timeline_first_scene() { return options.live_start_scene; }

void timeline_scene_started(int scene, std::uint32_t tick, std::uint32_t song_position, SongPoint end) {
    // A run that starts at a later scene without replaying has the song where that scene begins.
    if (scene > 1 && scene == options.live_start_scene && !scene_records_any()) music_seek(song_position);
    music_await(scene, end.position, end.row);
    running_scene = scene;
    if (keeps_frames() && scene == 1 && !kept_frames_have(scanouts, false)) kept_frames_take(scanouts, scene, false);
    if (seek_arrived_at_scene(scene)) seek_landed(tick);
    if (seek_replaying()) return;
    digest_scene_started();
    scene_records_started(scene, tick, shown);
}

void timeline_scene_ended(int scene, std::uint32_t tick, std::uint32_t position, std::uint32_t row) {
    running_scene = 0;
    if (seek_replaying()) return;
    EndedScene ended{};
    if (scene_records_ended(scene, tick, shown, {position, row}, &ended))
        digest_scene(scene, ended.first_tick, tick, ended.frames, position, row);
    // A loop plays again from the start after a second of black, unless a
    // key ended the last scene.
    if (options.loop && scene == named_scenes.count && !keyboard_key_waiting()) {
        adapter_monitor_picture(&picture);
        std::fill(picture.pixels.begin(), picture.pixels.end(), 0u);
        for (std::uint64_t i = 0; i < kLoopBlackScanouts; ++i, ++shown) display->scanout(picture);
        seek_request({SeekTarget::Kind::scene, 1, {}});
        seek_asked = Clock::now();
    }
}

bool timeline_jump_pending() { return seek_requested(); }

TimelineJump timeline_take_jump() {
    const std::uint32_t from_tick = static_cast<std::uint32_t>(timer_ticks());
    if (running_scene != 0) timeline_scene_ended(running_scene, from_tick, last_heard.position, last_heard.row);
    seek_from_tick = from_tick;
    return seek_take(&scanouts, &running_scene);
}

namespace {

// What the seeks cost: the time from the key to the first frame shown, and
// the memory the kept frames hold.
void print_seek_stats() {
    if (seek_latencies_ms.empty()) return;
    std::vector<double> sorted = seek_latencies_ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("seeks: %zu, key to first frame median %.1f ms, slowest %.1f ms; kept frames %.1f MiB\n",
                sorted.size(), sorted[sorted.size() / 2], sorted.back(), static_cast<double>(kept_frames_bytes()) / 1048576.0);
}

void print_digests() {
    for (const SceneDigest& d : digest_of_scenes())
        std::printf("digest scene %d %016llx\n", d.scene, static_cast<unsigned long long>(d.value));
    std::printf("digest %016llx\n", static_cast<unsigned long long>(digest_value()));
}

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
    const bool timeline = report(options.timeline, "timeline", [] {
        const RunPoint now{shown, static_cast<std::uint32_t>(timer_ticks()), {last_heard.position, last_heard.row}};
        scene_records_print_timeline(named_scenes, now);
    });
    const bool stats = report(options.stats, "stats", [] {
        scene_records_print_stats(named_scenes, !options.headless);
        print_seek_stats();
    });
    const bool digest = report(options.digest, "digest", print_digests);
    return timeline && stats && digest;
}

}  // namespace

bool port_shutdown(bool keep_recording) {
    bool recorded = true;
    if (keep_recording)
        recorded = recorder_finish();
    else
        recorder_abandon();
    display->close();
    host_audio_close();
    frame_capture_finish(timer_ticks());
    seek_warn_if_unreached();
    bool logged = true;
    if (frame_log && (std::ferror(frame_log) || std::fclose(frame_log) != 0)) {
        std::fprintf(stderr, "retrace: cannot write the frame log %s\n", options.frame_log.c_str());
        logged = false;
    }
    frame_log = nullptr;
    const bool reported = print_reports();
    scene_records_clear();
    return recorded && reported && logged;
}
