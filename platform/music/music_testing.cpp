// What tests do to the kit, on the state kit.cpp keeps: built into the
// tests' library only.

#include "platform/music/music_testing.h"

void music_inject_failure(MusicOperation op, int error) { g_kit.injected[static_cast<int>(op)] = error; }

void music_reset() {
    music_close();
    g_kit = KitState{};
}
