// What tests do to the kit: make its calls fail, and put it back to its
// start. Only tests include this, and music_testing.cpp, which defines it in
// the tests' own library.
#pragma once

#include "platform/music/kit_internal.h"

// The next calls of op fail with this error code (0 = succeed again).
void music_inject_failure(MusicOperation op, int error);
// Closes whatever runs and starts the kit afresh.
void music_reset();
