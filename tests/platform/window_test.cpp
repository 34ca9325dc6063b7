// The window backend on SDL's dummy video driver: it opens with a graphics
// mode and closes with text mode, and closing it counts as a key.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/host/host.h"
#include "platform/testing.h"

namespace {

void set_mode(std::uint8_t mode) {
    RealModeRegisters regs{};
    regs.eax = mode;
    int86(0x10, &regs);
}

TEST(Window, OpensWithGraphicsClosesWithTextAndClosingIsAKey) {
    platform_reset_for_tests();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HostOptions windowed;
    windowed.scale = 1;
    host_configure(windowed);
    std::string why;
    ASSERT_TRUE(host_open_display(&why)) << why;
    EXPECT_FALSE(host_has_window());
    set_mode(0x13);
    EXPECT_TRUE(host_has_window());
    EXPECT_TRUE(host_vertical_retrace());  // a scan-out shows the picture
    EXPECT_FALSE(keyboard_key_waiting());

    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    EXPECT_TRUE(keyboard_key_waiting());
    std::uint8_t key = 0;
    EXPECT_TRUE(keyboard_read(&key));
    EXPECT_EQ(key, 0x1B);

    set_mode(0x03);
    EXPECT_FALSE(host_has_window());
    host_shutdown();
    unsetenv("SDL_VIDEODRIVER");
    platform_reset_for_tests();
}

}  // namespace
