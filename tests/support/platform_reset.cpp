// Puts the whole stand-in back to its start between tests.

#include "tests/support/platform_reset.h"

#include "platform/port/port.h"

void platform_reset_for_tests() {
    music_reset();
    port_reset_for_tests();
    dos_reset_memory();
    adapter_configure(adapter_default_config());
    keyboard_use_stdin(false);
}
