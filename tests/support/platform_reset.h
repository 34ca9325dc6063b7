// The whole platform stand-in back to its start between tests: default
// adapter, no faults, keys only from keyboard_type, a fresh kit, text mode,
// a headless port of no options and no scenes.
#pragma once

#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_testing.h"
#include "platform/music/kit_internal.h"
#include "platform/music/music_testing.h"
#include "platform/video/adapter.h"
#include "platform/video/adapter_testing.h"

void platform_reset_for_tests();
// Keys into the keyboard buffer, as if typed.
void keyboard_type(const char* keys);
