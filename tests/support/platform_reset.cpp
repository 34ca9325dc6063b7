// Puts the whole stand-in back to its start between tests.

#include "tests/support/platform_reset.h"

#include "platform/port/port.h"

void platform_reset_for_tests() {
    music_reset();
    PortOptions headless;
    headless.headless = true;
    port_configure(headless, {});
    dos_reset_memory();
    adapter_configure(adapter_default_config());
    keyboard_use_stdin(false);
}

void keyboard_type(const char* keys) {
    while (*keys) keyboard_push(static_cast<std::uint8_t>(*keys++));
}
