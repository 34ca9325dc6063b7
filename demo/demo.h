// The demo on top of everything: the entry routine (start-up and shutdown,
// in demo/main.cpp) and the scene sequence, one record for each scene.
#pragma once

#include <cstdint>

#include "platform/timeline.h"
#include "shell/shell.h"

// One scene as the sequence runs it.
struct DemoScene {
    std::uint32_t start_position;  // where the song stands as the scene begins in a whole run
    void (*setup)();
    // steps.ended is null for a scene that ends when the song reaches the
    // next scene's start_position.
    SceneSteps steps;
    // For a scene with an end test of its own, where the song must have come
    // for the test to hold: a song that loops without getting there ends the
    // run. (The others wait for the next scene's start.)
    SongPoint own_end_waits_for;
    // For a run that starts with this scene: what the scenes before would
    // have left it, where that is cheap; null where nothing is needed.
    void (*prepare_as_first)();
};

constexpr int kSceneCount = 8;
extern const DemoScene g_demo_scenes[kSceneCount];  // in the order they play

// The song position at which scene `index` (0-based) ends when it has no end
// test of its own: the next scene's start.
std::uint32_t scene_end_position(int index);
// Where the song must come for scene `index` to end.
SongPoint scene_waits_for(int index);

// The scenes from the one the platform starts with to the last, or to the
// one in which a key was pressed.
void run_demo();
