// What the platform records of each scene the demo reports: its timeline and
// the cost of its frames; and the time from the display menu's key to the
// first frame on the screen. The port hands it the scan-outs, the ticks and
// the song's place; it calls nothing of the port or the kit.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/timeline.h"

// Where the run stands: the scan-outs shown so far, the timer's ticks, and
// the song at the latest scan-out of a scene.
struct RunPoint {
    std::uint64_t scanouts;
    std::uint32_t tick;
    SongPoint song;
};

// A scene that ended: its first tick and the scan-outs it ran for.
struct EndedScene {
    std::uint32_t first_tick;
    std::uint64_t frames;
};

void scene_records_started(int scene, std::uint32_t tick, std::uint64_t scanouts);
// False when scene is not the one running.
bool scene_records_ended(int scene, std::uint32_t tick, std::uint64_t scanouts, SongPoint end, EndedScene* ended);
// The scene running now, 0 between scenes.
int scene_records_current_scene();
// A frame ended with the scan-out after the `scanouts` shown so far.
void scene_records_frame_done(std::chrono::steady_clock::duration cost, std::uint64_t scanouts);
void scene_records_scanned_out(std::uint64_t scanouts);
// The program took a key through DOS: before the scenes, the display menu's
// answer, from which --stats times the first frame.
void scene_records_program_read_key();
// A scene the run stopped in shows how far it got, as `now` says.
void scene_records_print_timeline(const TimelineScenes& names, const RunPoint& now);
// real_time: the run kept to the wall clock, whose pace is reported too.
void scene_records_print_stats(const TimelineScenes& names, bool real_time);
// A seek from one tick to another, which --timeline prints in its place.
void scene_records_seek(std::uint32_t from_tick, std::uint32_t to_tick);
void scene_records_clear();
bool scene_records_any();  // a scene has started
