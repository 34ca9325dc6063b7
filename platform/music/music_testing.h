// What tests do to the kit: make its calls fail, and put it back to its
// start. Only tests include this, and kit.cpp, which defines it.
#pragma once

// Failures of the kit's calls, for tests to inject.
enum class MusicOperation {
    setup_dialog, init, load_module, set_timer, play_module, get_play_status,
    stop_module, free_module, remove_timer, close, count
};
// The next calls of op fail with this error code (0 = succeed again).
void music_inject_failure(MusicOperation op, int error);
void music_reset();
