// Scene 7's animation state, which the list of the demo's kept globals
// names. The sequence runs the scene through scenes/scene7.h alone.
#pragma once

#include "scenes/scene7.h"

struct Scene7State {
    float orbit;  // radians: eye and target on the circle of radius 140
    float lift;   // radians: the target's height is 100 sin(lift)
};
extern Scene7State g_scene7;  // written by scene7_setup and scene7_per_tick
