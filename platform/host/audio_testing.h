// What tests make the audio device do: stop playing, as an unplugged one
// does. Only tests include this, and the backend that defines it.
#pragma once

void host_audio_lose_for_tests();  // host_audio_lost() holds until the device is closed
