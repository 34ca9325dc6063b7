// The demo on top of everything: the entry routine (start-up and shutdown,
// in demo/main.cpp) and the scene sequence, one row for each scene.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "platform/timeline.h"
#include "shell/shell.h"

// A buffer a scene leaves filled for the scene after it, and how a run that
// starts with that later scene fills it without playing this one.
struct SceneLeftover {
    FrameBuffer* buffer;  // null: the next scene reads nothing this one leaves
    void (*make_ready)();
};

// One scene as the sequence runs it.
struct DemoScene {
    const char* name;              // a few words: what the scene shows
    std::uint32_t start_position;  // where the song stands as the scene begins in a whole run
    void (*setup)();
    // steps.ended is null for a scene that ends when the song reaches the
    // next scene's start_position.
    SceneSteps steps;
    // For a scene with an end test of its own, where the song must have come
    // for the test to hold: a song that loops without getting there ends the
    // run. (The others wait for the next scene's start.)
    SongPoint own_end_waits_for;
    SceneLeftover leaves;
};

// In the order they play; g_timeline_scenes.count of them, with their names.
extern const DemoScene g_demo_scenes[];

// The song position at which scene `index` (0-based) ends when it has no end
// test of its own: the next scene's start.
std::uint32_t scene_end_position(int index);
// Where the song must come for scene `index` to end.
SongPoint scene_waits_for(int index);

// The scenes from the one the platform starts with to the last, or to the
// one in which a key was pressed.
void run_demo();
