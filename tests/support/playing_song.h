// The stand-in back to its start, the kit set up headless and the module
// from the current directory playing: what the entry routine leaves for the
// scenes. For a fixture's SetUp, inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include "shell/shell.h"
#include "tests/support/platform_reset.h"
#include "tests/support/stdout_capture.h"

inline void start_playing_song() {
    platform_reset_for_tests();
    StdoutCapture quiet;
    keyboard_type("\r");
    ASSERT_TRUE(music_startup() && music_setup_dialog() && music_init());
    g_module = music_load_module("vq-ru8r.xm");
    ASSERT_NE(g_module, nullptr);
    g_play_handle = music_play_module(g_module, 1);
    ASSERT_NE(g_play_handle, 0u);
}
