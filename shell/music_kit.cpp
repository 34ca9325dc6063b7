// The demo's calls into the music kit that every part shares: the song and
// its handle, the play-status poll, and the one way out when a call fails.

#include <cstdio>
#include <cstdlib>

#include "shell/shell_internal.h"

MusicModule* g_module = nullptr;
std::uint32_t g_play_handle = 0;
PlayStatus g_play_status{};
std::uint32_t g_music_pos = 0;
std::uint32_t g_music_row = 0;

namespace {

constexpr int kExitMusicError = 255;

}  // namespace

void fatal_music_error() {
    set_bios_mode(0x03);
    char message[512];
    std::snprintf(message, sizeof message, "MIDAS error: %s\n", music_error_message(music_last_error()));
    print_error(message);
    music_close();
    std::exit(kExitMusicError);
}

void poll_play_status() {
    if (!music_get_play_status(g_play_handle, &g_play_status)) fatal_music_error();
    g_music_pos = g_play_status.position;
    g_music_row = g_play_status.row;
}
