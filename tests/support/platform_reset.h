// The whole platform stand-in back to its start between tests: default
// adapter, no faults, keys only from keyboard_type, a fresh kit, text mode,
// a headless port of no options.
#pragma once

#include "platform/dos/dos_internal.h"
#include "platform/music/kit_internal.h"
#include "platform/video/adapter.h"

void platform_reset_for_tests();
