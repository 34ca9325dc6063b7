// What tests do to the machine, on the state its memory services and its
// keyboard keep: built into the tests' library only.

#include "platform/dos/dos_testing.h"

#include <cstring>

void dos_set_faults(const DosFaults& faults) { g_extender_memory.faults = faults; }

int dos_blocks_in_use() { return static_cast<int>(g_extender_memory.dos_blocks.size()); }

void dos_reset_memory() {
    std::memset(g_extender_memory.conventional, 0, sizeof g_extender_memory.conventional);
    g_extender_memory.dos_blocks.clear();
    g_extender_memory.mappings.clear();
    g_extender_memory.faults = {};
}

void keyboard_use_stdin(bool enabled) {
    g_keyboard = KeyboardState{};
    g_keyboard.stdin_enabled = enabled;
}
