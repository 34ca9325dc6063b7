// The window backend on SDL's dummy video driver: it opens with a graphics
// mode and closes with text mode, closing it counts as a key, keys count as
// DOS would have seen them, and it shows the picture at 4:3 with black bars in
// a window of another shape.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dos_port.h"
#include "platform/port/port.h"
#include "platform/port/port_testing.h"
#include "tests/support/platform_reset.h"

namespace {

// A fresh platform whose display is a window on SDL's dummy driver.
void open_dummy_display(int scale = 1) {
    platform_reset_for_tests();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PortOptions windowed;
    windowed.scale = scale;
    port_configure(windowed, {});
    std::string why;
    ASSERT_TRUE(port_open_display(&why)) << why;
}

void set_mode(std::uint8_t mode) {
    RealModeRegisters regs{};
    regs.eax = mode;
    int86(0x10, &regs);
}

TEST(Window, OpensWithGraphicsClosesWithTextAndClosingIsAKey) {
    ASSERT_NO_FATAL_FAILURE(open_dummy_display());
    EXPECT_FALSE(port_has_window());
    set_mode(0x13);
    EXPECT_TRUE(port_has_window());
    port_scanout();  // a scan-out shows the picture
    EXPECT_FALSE(keyboard_key_waiting());

    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    EXPECT_TRUE(keyboard_key_waiting());
    std::uint8_t key = 0;
    EXPECT_TRUE(keyboard_read(&key));
    EXPECT_EQ(key, 0x1B);

    set_mode(0x03);
    EXPECT_FALSE(port_has_window());
    port_shutdown();
    unsetenv("SDL_VIDEODRIVER");
    platform_reset_for_tests();
}

// A key DOS would have seen joins the keyboard buffer: a character, or an
// extended code (function keys, the cursor block, the keypad). Shift, Ctrl,
// Alt and the locks alone put nothing there.
TEST(Window, OnlyKeysThatGiveACharacterOrAnExtendedCodeAreKeys) {
    ASSERT_NO_FATAL_FAILURE(open_dummy_display());
    set_mode(0x13);
    const struct {
        SDL_Scancode code;
        bool a_key;
    } cases[] = {
        {SDL_SCANCODE_A, true},       {SDL_SCANCODE_SPACE, true},   {SDL_SCANCODE_ESCAPE, true},
        {SDL_SCANCODE_RETURN, true},  {SDL_SCANCODE_F1, true},      {SDL_SCANCODE_F12, true},
        {SDL_SCANCODE_UP, true},      {SDL_SCANCODE_HOME, true},    {SDL_SCANCODE_KP_5, true},
        {SDL_SCANCODE_KP_ENTER, true}, {SDL_SCANCODE_LSHIFT, false}, {SDL_SCANCODE_RSHIFT, false},
        {SDL_SCANCODE_LCTRL, false},  {SDL_SCANCODE_RCTRL, false},  {SDL_SCANCODE_LALT, false},
        {SDL_SCANCODE_RALT, false},   {SDL_SCANCODE_LGUI, false},   {SDL_SCANCODE_CAPSLOCK, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, false}, {SDL_SCANCODE_SCROLLLOCK, false},
    };
    for (const auto& c : cases) {
        SDL_Event press{};
        press.type = SDL_KEYDOWN;
        press.key.keysym.scancode = c.code;
        press.key.keysym.sym = SDL_GetKeyFromScancode(c.code);
        SDL_PushEvent(&press);
        EXPECT_EQ(keyboard_key_waiting(), c.a_key) << SDL_GetScancodeName(c.code);
        std::uint8_t key = 0;
        while (keyboard_key_waiting()) keyboard_read(&key);
    }
    set_mode(0x03);
    port_shutdown();
    unsetenv("SDL_VIDEODRIVER");
    platform_reset_for_tests();
}

// The window this process opened (SDL numbers them from 1).
SDL_Window* the_window() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// The dummy driver's screen is 1024x768: scale 16 would be 5120x3840.
TEST(Window, AScaleLargerThanTheScreenIsCapped) {
    ASSERT_NO_FATAL_FAILURE(open_dummy_display(16));
    set_mode(0x13);
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    set_mode(0x03);
    port_shutdown();
    unsetenv("SDL_VIDEODRIVER");
    platform_reset_for_tests();
}

std::uint32_t pixel(SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    std::uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * surface->format->BytesPerPixel), surface->format, &r, &g, &b);
    return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

TEST(Window, ShowsThePictureAtFourToThreeWithBarsAfterAResize) {
    ASSERT_NO_FATAL_FAILURE(open_dummy_display());
    set_mode(0x13);
    std::uint8_t* vga = linear_to_host(0xA0000, 64000);
    ASSERT_NE(vga, nullptr);
    std::fill(vga, vga + 64000, 15);  // white in the power-on palette
    port_scanout();
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(pixel(surface, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(pixel(surface, 319, 239), 0xFFFFFFu);

    // Wider than 4:3: 320x240 centred between bars of 40 columns. The picture
    // has not changed, the window has.
    SDL_SetWindowSize(window, 400, 240);
    port_scanout();
    surface = SDL_GetWindowSurface(window);
    ASSERT_EQ(surface->w, 400);
    for (const auto& [x, colour] : {std::pair{0, 0x000000u}, std::pair{39, 0x000000u}, std::pair{40, 0xFFFFFFu},
                                    std::pair{359, 0xFFFFFFu}, std::pair{360, 0x000000u}, std::pair{399, 0x000000u}})
        EXPECT_EQ(pixel(surface, x, 120), colour) << "column " << x;

    set_mode(0x03);
    port_shutdown();
    unsetenv("SDL_VIDEODRIVER");
    platform_reset_for_tests();
}

}  // namespace
