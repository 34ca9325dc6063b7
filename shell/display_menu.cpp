// The display-format menu and the two ways of setting up the chosen output:
// a VBE 2.0 direct-colour mode with a linear frame buffer, or mode 13h with a
// 64-level grey ramp.

#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "shell/shell_internal.h"

OutputFormat g_out_format = kFormatNone;
std::uint32_t g_screen = 0;
std::uint32_t g_vga_screen = 0xA0000;
std::uint8_t g_grey_table[768];
std::uint8_t g_saved_video_mode = 0x03;
std::uint32_t g_refresh_rate = 0;

namespace {

constexpr std::uint32_t kTickRate = 75000;         // milli-hertz
constexpr std::uint32_t kUnmeasuredTickRate = 70000;
// A failed mode set ends the program; the menu's other display failures end
// with this status too.
constexpr int kExitDisplayFailed = 1;

const char* const kMenuLines[] = {
    "------------------\n",
    "1 - 320*200*32bit \n",
    "2 - 320*200*24bit \n",
    "3 - 320*200*16bit \n",
    "4 - 320*200*15bit \n",
    "5 - BW            \n",
    "------------------\n",
};

std::uint8_t read_key_without_echo() {
    RealModeRegisters regs{};
    regs.eax = 0x0700;
    int86(0x21, &regs);
    return static_cast<std::uint8_t>(regs.eax);
}

}  // namespace

void choose_display_format() {
    set_bios_mode(0x03);
    for (const char* line : kMenuLines) std::fputs(line, stdout);
    // Animation is defined per tick, so the tick rate is fixed whatever the
    // display measured; an unmeasurable display means a multitasking host.
    if (g_refresh_rate == 0) {
        std::printf("Warning! Windows detected!!!\n");
        g_refresh_rate = kUnmeasuredTickRate;
    } else {
        g_refresh_rate = kTickRate;
    }
    g_quit = read_key_without_echo();
    g_out_format = kFormatNone;
    switch (g_quit) {
    case '1': init_vbe_output(32); g_out_format = kFormat32; break;
    case '2': init_vbe_output(24); g_out_format = kFormat24; break;
    case '3': init_vbe_output(16); g_out_format = kFormat16; break;
    case '4': init_vbe_output(15); g_out_format = kFormat15; break;
    case '5': init_grey_output(); g_out_format = kFormatGrey; break;
    default: break;
    }
    g_quit = 0;
}

void init_vbe_output(int bits) {
    std::printf("Initializing VBE... ");
    if (vbe_detect() != 0) {
        print_error("Could not find VBE 2.0. \n");
        std::exit(1);
    }
    std::printf("OK\n");
    std::printf("\nVBE version : %d.%d\n", g_vbe_info[5], g_vbe_info[4]);
    g_saved_video_mode = get_bios_mode();
    DisplayRecord record{};
    if (vbe_set_mode(320, 200, bits, &record) != 0) {
        set_bios_mode(g_saved_video_mode);
        print_error("video error");
        std::exit(kExitDisplayFailed);
    }
    g_screen = record.linear_address;
}

void init_grey_output() {
    g_saved_video_mode = get_bios_mode();
    set_bios_mode(0x13);
    for (int i = 0; i < 64; ++i) {
        outp(0x3C8, static_cast<std::uint8_t>(i));
        for (int channel = 0; channel < 3; ++channel) outp(0x3C9, static_cast<std::uint8_t>(i));
    }
    for (int i = 0; i < 768; ++i) g_grey_table[i] = static_cast<std::uint8_t>(i / 12);
}
