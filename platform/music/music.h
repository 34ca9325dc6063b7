// The music and sound kit, as the demo calls it: a sound set-up dialog, one XM
// module played in a loop, timer callbacks at a rate in step with the display,
// and the play status of what is being heard. Calls that can fail return 0 (or
// a null module) and leave an error code for music_last_error.
#pragma once

#include <cstdint>

// The play status: song position (index in the order list), the pattern
// playing there, the row within it, the synchronisation value (the last
// module sync command; this kit's modules carry none, so 0) and the number of
// times the song has looped.
struct PlayStatus {
    std::uint32_t position;
    std::uint32_t pattern;
    std::uint32_t row;
    std::uint32_t sync;
    std::uint32_t loops;
};

struct MusicModule;  // a loaded module, opaque
using TimerCallback = void (*)();

int music_startup();                               // sets the defaults
int music_setup_dialog();                          // non-zero when a configuration is accepted
int music_last_error();                            // 0 when no error is pending
const char* music_error_message(int error);
std::uint32_t music_display_refresh_rate();        // milli-hertz, 0 when unknown
int music_init();
MusicModule* music_load_module(const char* file_name);
// Calls every non-null callback once per period of 1000 / rate_millihertz
// seconds, in this order, from the timer's own thread.
int music_set_timer_callbacks(std::uint32_t rate_millihertz, int display_sync,
                              TimerCallback first, TimerCallback second, TimerCallback third);
std::uint32_t music_play_module(MusicModule* module, int loop);  // a play handle, 0 on failure
int music_get_play_status(std::uint32_t handle, PlayStatus* status);
int music_stop_module(std::uint32_t handle);
int music_free_module(MusicModule* module);
int music_remove_timer_callbacks();
int music_close();
