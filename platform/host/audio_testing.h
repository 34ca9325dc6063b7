// What tests make the audio device do: stop playing, as an unplugged one
// does. Only tests include this, and audio_sdl_testing.cpp, which defines it
// in the tests' own library for the SDL backend.
#pragma once

void host_audio_lose_for_tests();  // host_audio_lost() holds until the device is closed
