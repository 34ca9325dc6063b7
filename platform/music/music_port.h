// What the port calls of the kit to wire one run: how the host plays (told
// before the demo starts), each scan-out of the display, the song's place for
// the scene records, the capture and the recorder, and the seek and the
// awaited point of a scene.
#pragma once

#include <cstdint>

#include "platform/music/music.h"

// An answer to the set-up dialog given before it asks.
enum class SoundAnswer { ask, device, none, offline };

constexpr std::uint32_t kDefaultRefreshMillihertz = 75000;

// What the port tells the kit of the run before the demo starts.
struct KitHostSetup {
    bool simulated_display = false;  // headless: offline sound, the timer in step with scan-outs
    std::uint32_t display_refresh_millihertz = kDefaultRefreshMillihertz;  // music_display_refresh_rate
    SoundAnswer answer = SoundAnswer::ask;
    int answer_rate = 44100;
    // A player's window: the timer and the song follow the scan-outs as on
    // the simulated display, and the song is heard through the device.
    bool lock_step = false;
};
void music_configure_host(const KitHostSetup& setup);

// The simulated display has scanned out once more.
void music_simulated_scanout(std::uint64_t scanout);
// At every scan-out shown on a real display: on a host without threads, the
// timer's ticks due by the sound heard are called now, and a sound that
// follows the scan-outs and was stopped by a pause or a seek starts again in
// step with the picture.
void music_poll();
// Moves the playing song to the start of an order position.
void music_seek(std::uint32_t position);
// The scene now running waits for the song at position, at row or later. Once
// the song has played a whole loop of itself in that scene without standing
// there, it never will: the play status then fails.
void music_await(int scene, std::uint32_t position, std::uint32_t row);
// What is being heard, when a song plays.
bool music_current_status(PlayStatus* status);
// Where the song being heard stands, to the tracker tick within its row.
struct SongPlace {
    std::uint32_t position, row, tick;
};
bool music_current_place(SongPlace* place);

// What a seek brings back of the kit on a simulated display, beside the
// scan-out it stands at: the timer's count and what the running scene waits
// for. The song itself is played again to that scan-out.
struct StreamKept {
    bool awaiting;
    int scene;
    std::uint32_t position, row, loops_at_start;
    std::int64_t last_loop_there;
};
struct KitKept {
    std::uint64_t ticks;
    StreamKept stream;
};
void music_keep(KitKept* kept);
// False where the song does not follow the scan-outs (a live window), or
// feeds a recording, which cannot go back.
bool music_restore(std::uint64_t scanout, const KitKept& kept);
// A lock-step device while the player is paused: held, what it holds is
// dropped and it sounds nothing; let go, the sound goes on in step with the
// next scan-out.
void music_hold_device(bool held);
// The device hears silence in place of the song, which plays on.
void music_mute(bool muted);
// The song's length from its start to its end, as the player reckons it.
std::uint64_t music_song_length_ms();
// Where in the song the sound being heard is.
std::uint64_t music_song_time_ms();
// Ticks the timer has called since it was installed.
std::uint64_t timer_ticks();
