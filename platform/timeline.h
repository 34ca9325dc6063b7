// The seam between the demo and the platform's wiring of a run. The demo
// defines its scenes' count and names, which the platform's start-up code
// reads before the run (for the options, the usage text and the reports) and
// hands to the port; during the run the demo tells the platform where each
// scene starts and ends, so that it can report a timeline, label what it
// captures and start at a later scene.
#pragma once

#include <cstdint>

// The scenes in the order they play: names[n - 1] says in a few words what
// scene n shows.
struct TimelineScenes {
    int count;
    const char* const* names;
};
// Defined by the demo, from its scene table; read only by the start-up code.
extern const TimelineScenes g_timeline_scenes;

// A point in the song: an order position and a row of the pattern there.
struct SongPoint {
    std::uint32_t position, row;
};

// The scene the run starts with: 1, unless a run that cannot replay (a
// window) was asked to start later; a replaying run starts at 1 and shows
// nothing before its start.
int timeline_first_scene();
// The scene begins in a whole run with the song at song_position. It waits
// for the song to stand at end, at end.row or later; a run that starts with
// this scene without replaying moves the song to song_position: a song that loops
// without passing there ends the run.
void timeline_scene_started(int scene, std::uint32_t tick, std::uint32_t song_position, SongPoint end);
void timeline_scene_ended(int scene, std::uint32_t tick, std::uint32_t position, std::uint32_t row);

// Seeking. The platform may ask the running scene to stop at the end of a
// frame; it then brings back the demo's whole state as a run from the start
// holds it at an earlier frame, and the sequence goes on from there: into the
// scene's set-up, or into its loop at that frame's wait for the retrace.
bool timeline_jump_pending();
struct TimelineJump {
    int scene;  // 1 to the count
    bool at_retrace;  // false: from the scene's set-up
};
TimelineJump timeline_take_jump();
