// The display-format menu: its exact text, the tick-rate rule, each key, and
// the grey output's palette and table.

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "tests/support/platform_reset.h"
#include "platform/video/adapter.h"
#include "shell/shell_internal.h"
#include "tests/support/stdout_capture.h"

namespace {

// Types a key at the display menu through choose(), then checks what the menu printed and the
// state it left behind. The fixture puts the emulated platform and the shell's globals into a
// known state first, because the menu reports its result only through globals such as g_out_format
// and through the adapter. Tests that enter graphics modes in a loop reset the platform again
// before each key, so one mode cannot carry over into the next case.
const char kMenu[] =
    "------------------\n"
    "1 - 320*200*32bit \n"
    "2 - 320*200*24bit \n"
    "3 - 320*200*16bit \n"
    "4 - 320*200*15bit \n"
    "5 - BW            \n"
    "------------------\n";

class DisplayMenu : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset_for_tests();
        g_out_format = kFormatNone;
        g_screen = 0;
        // Must be nonzero: zero means no rate was measured and would add the warning to the text
        // that several tests compare with the bare menu.
        g_refresh_rate = 60000;
    }

    std::string choose(const char* keys) {
        StdoutCapture out;
        // The key is queued before the menu runs, so the menu finds it waiting.
        keyboard_type(keys);
        choose_display_format();
        return out.text();
    }
};

TEST_F(DisplayMenu, PrintsSevenLinesOfNineteenCharacters) {
    const std::string text = choose("x");
    EXPECT_EQ(text, kMenu);
    for (std::size_t line = 0; line < 7; ++line) EXPECT_EQ(text.substr(line * 19 + 18, 1), "\n");
}

TEST_F(DisplayMenu, AnyMeasuredRateBecomesSeventyFiveHertz) {
    // The unit is a thousandth of a hertz. Even 1 counts as measured; only zero takes the other
    // path.
    for (std::uint32_t measured : {60000u, 75000u, 85000u, 1u}) {
        g_refresh_rate = measured;
        EXPECT_EQ(choose("x"), kMenu);
        EXPECT_EQ(g_refresh_rate, 75000u) << measured;
    }
}

TEST_F(DisplayMenu, UnmeasuredRateWarnsAfterTheMenuAndTicksAtSeventy) {
    g_refresh_rate = 0;
    // The warning comes before the key is acted on: before the VBE messages.
    EXPECT_EQ(choose("1"), std::string(kMenu) + "Warning! Windows detected!!!\n" +
                               "Initializing VBE... OK\n\nVBE version : 2.0\n");
    EXPECT_EQ(g_refresh_rate, 70000u);
}

TEST_F(DisplayMenu, EachKeySetsItsFormatAndQuitIsClearedAfterwards) {
    struct Case {
        const char* key;
        OutputFormat format;
        bool graphics;
    };
    const Case cases[] = {{"1", kFormat32, true}, {"2", kFormat24, true}, {"3", kFormat16, true},
                          {"4", kFormat15, true}, {"5", kFormatGrey, true}, {"0", kFormatNone, false},
                          {"6", kFormatNone, false}, {"\r", kFormatNone, false}, {"\x1b", kFormatNone, false}};
    for (const Case& c : cases) {
        platform_reset_for_tests();
        g_screen = 0;
        choose(c.key);
        EXPECT_EQ(g_out_format, c.format) << c.key;
        EXPECT_EQ(g_quit, 0) << c.key;
        EXPECT_EQ(adapter_in_graphics_mode(), c.graphics) << c.key;
        // Grey is left out because it draws through g_vga_screen, not g_screen.
        if (c.format != kFormatNone && c.format != kFormatGrey) {
            EXPECT_NE(g_screen, 0u) << c.key;
        }
    }
}

TEST_F(DisplayMenu, DirectColourKeysSetTheMatchingVbeMode) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"1", 0x120}, {"2", 0x10F}, {"3", 0x10E}, {"4", 0x10D}};
    for (const auto& [key, mode] : cases) {
        platform_reset_for_tests();
        choose(key);
        RealModeRegisters regs{};
        // VBE function 4F03h returns the current mode in BX. The mask below drops the two top
        // bits, which are flags and not part of the mode number.
        regs.eax = 0x4F03;
        int86(0x10, &regs);
        EXPECT_EQ(regs.ebx & 0x3FFF, mode) << key;
        EXPECT_EQ(g_saved_video_mode, 0x03) << key;
    }
}

TEST_F(DisplayMenu, GreyOutputSetsModeThirteenRampAndTable) {
    choose("5");
    EXPECT_EQ(adapter_bios_mode(), 0x13);
    EXPECT_EQ(g_saved_video_mode, 0x03);
    EXPECT_EQ(g_grey_table[0], 0);
    EXPECT_EQ(g_grey_table[11], 0);
    EXPECT_EQ(g_grey_table[12], 1);
    // The checked entries fit sum / 12: 11 gives 0, 12 gives 1, and 765, the sum of a white pixel,
    // gives 63.
    EXPECT_EQ(g_grey_table[765], 63);
    EXPECT_EQ(g_grey_table[767], 63);
    // DAC entries 0..63 are a ramp from black to full white; 64 on stay.
    std::uint8_t* screen = linear_to_host(0xA0000, 64000);
    // These are palette indices written straight to video memory, so the picture tests the DAC
    // ramp apart from g_grey_table.
    screen[0] = 0;
    screen[1] = 32;
    screen[2] = 63;
    MonitorPicture picture;
    adapter_monitor_picture(&picture);
    EXPECT_EQ(picture.pixels[0], 0x000000u);
    // 32 << 2 | 32 >> 4 is 130, or 0x82; in the same way 63 becomes 255.
    EXPECT_EQ(picture.pixels[1], 0x828282u);  // 6-bit 32 widened to 8 bits
    EXPECT_EQ(picture.pixels[2], 0xFFFFFFu);
}

}  // namespace
