// Puts the whole stand-in back to its start between tests.

#include "platform/host/host.h"
#include "platform/testing.h"

void platform_reset_for_tests() {
    music_reset();
    host_reset_for_tests();
    dos_reset_memory();
    adapter_configure(adapter_default_config());
    keyboard_use_stdin(false);
}
