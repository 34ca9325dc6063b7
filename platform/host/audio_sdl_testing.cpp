// What tests make the SDL audio device do: built into the tests' library only.

#include "platform/host/audio_testing.h"

#include "platform/host/audio_sdl_internal.h"

void host_audio_lose_for_tests() { g_audio_lost_for_tests = true; }
