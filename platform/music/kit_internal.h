// The kit's own seams: between its calls, the set-up dialog, the timer, the
// play stream and the module checks, and towards the host backends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/audio.h"
#include "platform/music/music.h"
#include "platform/music/music_port.h"

// The simulated display's rate, for the lock-step clock.
constexpr std::uint64_t kSimulatedDisplayMillihertz = 75000;

enum class SoundOutput {
    device,   // the host's audio device
    silent,   // no sound: the song is still played, paced in real time
    offline,  // rendered in lock-step with the simulated display (headless)
};

struct SoundConfig {
    SoundOutput output;
    int mixing_rate;  // samples per second
};

const KitHostSetup& kit_host();
// The scan-outs of the simulated display seen so far.
std::uint64_t kit_scanouts_seen();

enum MusicError : int {
    kMusicOk = 0,
    kMusicNoAnswer,      // the set-up dialog's input ended
    kMusicNotStarted,    // called out of order
    kMusicAudioDevice,
    kMusicOpenFile,
    kMusicReadFile,
    kMusicNotXm,
    kMusicTooLarge,
    kMusicBadModule,
    kMusicBadHandle,
    kMusicPlaying,       // a second song, or freeing a module that plays
    kMusicNoTimer,
    kMusicNeverThere,    // the song loops without reaching what the scene waits for
    kMusicErrorCount
};

// The kit's calls, each of which a test may make fail.
enum class MusicOperation {
    setup_dialog, init, load_module, set_timer, play_module, get_play_status,
    stop_module, free_module, remove_timer, close, count
};

// The state kit.cpp keeps between the calls; the tests' seams
// (music_testing.cpp) inject failures into it and start it afresh.
struct KitState {
    bool started = false;
    bool configured = false;
    bool initialised = false;
    bool timer_running = false;
    SoundConfig config{SoundOutput::device, 44100};
    MusicError last_error = kMusicOk;
    std::string detail;  // the full text of last_error
    // The error code the next call of each operation fails with (0: none).
    std::array<int, static_cast<int>(MusicOperation::count)> injected{};
};
extern KitState g_kit;

// Records error as the pending one; detail, if given, is its full text.
int music_fail(MusicError error, const std::string& detail = {});
// kMusicNeverThere, saying which scene waited for which point of the song.
int music_fail_never_there(int scene, std::uint32_t position, std::uint32_t row);

// The dialog: fills config from the keys; returns false and sets the error on
// failure, false with no error when cancelled.
bool run_setup_dialog(SoundConfig* config);

// Timer: real time on its own thread, driven by the simulated display, or,
// given the host's clock, polled.
bool timer_start(std::uint32_t rate_millihertz, TimerCallback callbacks[3], bool simulated, HeardClock clock);
void timer_stop();
void timer_simulated_scanout(std::uint64_t scanout);
void timer_poll();
// Simulated time only: the ticks called so far become count.
void timer_restore(std::uint64_t count);

// The playing song.
struct MusicModule;
// One tracker tick: where its samples begin in the output, in sample frames,
// and where the song stands while it sounds.
struct SongTick {
    std::uint64_t first_frame;
    PlayStatus status;
    std::uint64_t song_time_ms;
    std::uint32_t tick_in_row;  // 0 for the row's first tracker tick
};
// Samples no one hears (no sound, or a headless run that records no video)
// are mixed the cheapest way: at volume 0, which spares the mixer much of its
// work, without interpolation or filters, and at a rate at which a tick at
// 125 BPM (147 samples) and a scan-out at 75 Hz (98) are whole numbers of
// samples, as at the rates one can choose, so that each tick is heard at the
// same scan-out.
constexpr int kUnheardRate = 7350;
MusicModule* module_load(const char* file_name);  // sets the error itself
void module_free(MusicModule* module);
bool stream_start(MusicModule* module, const SoundConfig& config, bool loop);
bool stream_status(PlayStatus* status);
// False, with the error recorded, once the song has played a whole loop of
// itself since music_await without standing at the awaited point.
bool stream_can_reach_awaited();
void stream_await(int scene, std::uint32_t position, std::uint32_t row);
void stream_stop();
void stream_seek(std::uint32_t position);
bool stream_playing();
bool stream_plays(const MusicModule* module);
void stream_simulated_scanout(std::uint64_t scanout);
void stream_keep(StreamKept* kept);
// Brings a simulated stream back to where it stood at scanout: its song played
// again from the start, unheard, to that scan-out. False for a heard stream.
bool stream_restore(std::uint64_t scanout, const StreamKept& kept);
bool stream_place(SongPlace* place);
// A lock-step device while the player is paused, and after.
void stream_hold_device(bool held);
// At each picture shown on a real display.
void stream_picture_shown();
void stream_mute(bool muted);
// The whole song once through, rendered at rate as the stream renders it:
// heard (as a recording hears it, keeping its samples) or unheard. False,
// with the error recorded, when the module cannot be played at rate.
struct RenderedSong {
    std::vector<SongTick> ticks;
    std::vector<std::int16_t> samples;  // 16-bit stereo, when heard
    std::uint64_t frames = 0;           // where the last tick ends
    std::uint32_t loop_position = 0;    // where a looping song goes on
};
bool render_whole_song(MusicModule* module, int rate, bool heard, RenderedSong* song);

// Whether an XM file holds every pattern, instrument and sample it declares;
// if not, why.
bool xm_layout_complete(const std::uint8_t* bytes, std::size_t size, std::string* why);
