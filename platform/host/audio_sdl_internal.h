// What the SDL audio backend shares with the tests' seam
// (audio_sdl_testing.cpp): the device counts as lost while this holds, until
// it is closed.
#pragma once

extern bool g_audio_lost_for_tests;
