// The entry routine: the music kit and its set-up dialog, the display-format
// menu, the song and its timer, the scenes, and shutdown in the reverse order.
// Every failure of a kit call ends the program through fatal_music_error.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/entry.h"
#include "shell/shell.h"

MusicModule* g_module = nullptr;
std::uint32_t g_play_handle = 0;

namespace {

constexpr char kModuleFile[] = "vq-ru8r.xm";
constexpr int kExitMusicError = 255;
constexpr int kExitUserCancelled = 1;
constexpr int kExitNoFormat = 1;
constexpr std::uint32_t kStandardErrorHandle = 2;

void require(int kit_result) {
    if (!kit_result) fatal_music_error();
}

}  // namespace

void print_error(const char* text) {
    static char line[512];  // in the program's data, where DOS reads it from
    std::fputs(text, stdout);
    const int length = std::snprintf(line, sizeof line, "%s", text);
    if (length <= 0) return;
    std::size_t size = std::min(static_cast<std::size_t>(length), sizeof line - 2);
    if (line[size - 1] != '\n') line[size++] = '\n';
    RealModeRegisters regs{};
    regs.eax = 0x4000;  // write to a file handle
    regs.ebx = kStandardErrorHandle;
    regs.ecx = static_cast<std::uint32_t>(size);
    regs.edx = linear_address_of(line, sizeof line);
    int86(0x21, &regs);
}

void fatal_music_error() {
    set_bios_mode(0x03);
    char message[512];
    std::snprintf(message, sizeof message, "MIDAS error: %s\n", music_error_message(music_last_error()));
    print_error(message);
    music_close();
    std::exit(kExitMusicError);
}

int demo_main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    music_startup();
    if (!music_setup_dialog()) {
        if (music_last_error() != 0) fatal_music_error();
        std::printf("User exit!\n");
        return kExitUserCancelled;
    }
    set_bios_mode(0x03);
    g_refresh_rate = music_display_refresh_rate();
    choose_display_format();
    if (g_out_format == kFormatNone) std::exit(kExitNoFormat);
    require(music_init());
    g_module = music_load_module(kModuleFile);
    if (!g_module) fatal_music_error();
    require(music_set_timer_callbacks(g_refresh_rate, 1, tick_callback, nullptr, nullptr));
    g_play_handle = music_play_module(g_module, 1);
    if (g_play_handle == 0) fatal_music_error();

    run_demo();

    set_bios_mode(g_saved_video_mode);
    require(music_stop_module(g_play_handle));
    require(music_free_module(g_module));
    require(music_remove_timer_callbacks());
    require(music_close());
    return 0;
}
