// The kit's calls: the order they must come in, the error they leave, and the
// hand-off to the dialog, the timer and the play stream.

#include <string>

#include "platform/host/audio.h"
#include "platform/music/kit_internal.h"

// Guards the music calls: each checks the state left by earlier calls, records an error if it
// comes too early, and otherwise passes the work to the module loader, timer, play stream or audio
// device. Start-up picks a default configuration, the dialog may replace it, and initialising
// opens the device if one is wanted; loading, timer set-up and playing all need that step done.
// The flags, configuration and last error live in one shared state, while the host's set-up and
// the scan-out count are held apart from it.
KitState g_kit;

namespace {

// Not 0, which music_play_module returns on failure.
constexpr std::uint32_t kPlayHandle = 1;  // one song at a time

// The state, under the name the calls below use.
KitState& kit = g_kit;

// Outlives music_reset: the port sets it once for the run.
KitHostSetup host_setup;
std::uint64_t scanouts_seen = 0;

// Indexed by MusicError, so the order must match the enum; a missing entry would leave a null
// pointer at the end.
const char* const kErrorTexts[kMusicErrorCount] = {
    "OK",
    "The sound set-up got no answer: input ended",
    "Sound system not initialized",
    "Unable to open the audio device",
    "Unable to open module file",
    "Unable to read module file",
    "Not an XM module",
    "Module file too large",
    "Damaged or unsupported module",
    "Invalid play handle",
    "A module is already playing",
    "Timer callbacks are not installed",
    "The song never reaches the position the scene waits for",
};

// A failure a test asked for at this operation, recorded as the kit's own.
bool injected(MusicOperation op) {
    // Recorded without a detail, so the message comes from kErrorTexts.
    const int error = kit.injected[static_cast<int>(op)];
    if (error == 0) return false;
    music_fail(static_cast<MusicError>(error));
    return true;
}

}  // namespace

// Returns 0 so a failing call can record and return in one statement. The detail is replaced every
// time, so an old text never goes with a newer error.
int music_fail(MusicError error, const std::string& detail) {
    kit.last_error = error;
    kit.detail = detail;
    return 0;
}

// Row 0 means the position as a whole: position 12 with row 0 reads "song position 12", with row
// 16 "row 16 of song position 12".
int music_fail_never_there(int scene, std::uint32_t position, std::uint32_t row) {
    const std::string point = row > 0 ? "row " + std::to_string(row) + " of song position " + std::to_string(position)
                                      : "song position " + std::to_string(position);
    return music_fail(kMusicNeverThere, "Scene " + std::to_string(scene) + " waits for " + point +
                                            ", which the song never reaches: it has played a whole loop since "
                                            "the scene began without getting there");
}

int music_startup() {
    kit.started = true;
    // The output is chosen here, so music_configure_host must come first. Lock-step alone still
    // gets the device.
    kit.config = {host_setup.simulated_display ? SoundOutput::offline : SoundOutput::device, 44100};
    return 1;
}

int music_setup_dialog() {
    if (injected(MusicOperation::setup_dialog)) return 0;
    // A cancelled dialog also returns 0 but records nothing, so last_error keeps its earlier
    // value.
    if (!run_setup_dialog(&kit.config)) return 0;
    kit.configured = true;
    return 1;
}

int music_last_error() { return kit.last_error; }

const char* music_error_message(int error) {
    // The pointer leads into kit.detail and holds only until the next music_fail changes that
    // string.
    if (error == kit.last_error && !kit.detail.empty()) return kit.detail.c_str();
    if (error < 0 || error >= kMusicErrorCount) return "Undefined error";
    return kErrorTexts[error];
}

std::uint32_t music_display_refresh_rate() { return host_setup.display_refresh_millihertz; }

int music_init() {
    if (injected(MusicOperation::init)) return 0;
    if (!kit.started) return music_fail(kMusicNotStarted);
    // Silent and offline output open no device, so they cannot fail here.
    if (kit.config.output == SoundOutput::device) {
        std::string why;
        if (!host_audio_open(kit.config.mixing_rate, &why))
            return music_fail(kMusicAudioDevice, "Unable to open the audio device: " + why);
    }
    kit.initialised = true;
    return 1;
}

MusicModule* music_load_module(const char* file_name) {
    if (injected(MusicOperation::load_module)) return nullptr;
    if (!kit.initialised) {
        music_fail(kMusicNotStarted);
        return nullptr;
    }
    return module_load(file_name);
}

int music_set_timer_callbacks(std::uint32_t rate_millihertz, int display_sync,
                              TimerCallback first, TimerCallback second, TimerCallback third) {
    (void)display_sync;  // the timer always runs in step with the display here
    if (injected(MusicOperation::set_timer)) return 0;
    // A rate of 0 has no period, and is refused with the same error as a call out of order.
    if (!kit.initialised || rate_millihertz == 0) return music_fail(kMusicNotStarted);
    TimerCallback callbacks[3] = {first, second, third};
    // Lock-step counts as simulated here: the ticks follow scan-outs even though the song is heard
    // through the device.
    timer_start(rate_millihertz, callbacks, host_setup.simulated_display || host_setup.lock_step,
                host_audio_heard_clock());
    kit.timer_running = true;
    return 1;
}

std::uint32_t music_play_module(MusicModule* module, int loop) {
    if (injected(MusicOperation::play_module)) return 0;
    if (!kit.initialised || !module) return music_fail(kMusicNotStarted);
    if (stream_playing()) return music_fail(kMusicPlaying);
    if (!stream_start(module, kit.config, loop != 0)) return 0;
    return kPlayHandle;
}

int music_get_play_status(std::uint32_t handle, PlayStatus* status) {
    if (injected(MusicOperation::get_play_status)) return 0;
    if (handle != kPlayHandle || !stream_playing()) return music_fail(kMusicBadHandle);
    // Checked before status is filled, so a scene polling for a point the song never reaches gets
    // an error instead of waiting forever.
    if (!stream_can_reach_awaited()) return 0;
    stream_status(status);
    return 1;
}

int music_stop_module(std::uint32_t handle) {
    if (injected(MusicOperation::stop_module)) return 0;
    if (handle != kPlayHandle || !stream_playing()) return music_fail(kMusicBadHandle);
    stream_stop();
    return 1;
}

int music_free_module(MusicModule* module) {
    if (injected(MusicOperation::free_module)) return 0;
    if (!module) return music_fail(kMusicBadHandle);
    // The stream still uses a playing module, so it must be stopped before the module is freed.
    if (stream_plays(module)) return music_fail(kMusicPlaying);
    module_free(module);
    return 1;
}

int music_remove_timer_callbacks() {
    if (injected(MusicOperation::remove_timer)) return 0;
    if (!kit.timer_running) return music_fail(kMusicNoTimer);
    timer_stop();
    kit.timer_running = false;
    return 1;
}

int music_close() {
    // Whatever is still running stops: close is also the way out after a failure.
    stream_stop();
    timer_stop();
    kit.timer_running = false;
    if (kit.initialised) host_audio_close();
    kit.initialised = false;
    // Tested only after the teardown, so an injected failure still leaves everything stopped;
    // started then stays true.
    if (injected(MusicOperation::close)) return 0;
    kit.started = false;
    return 1;
}

void music_configure_host(const KitHostSetup& setup) {
    host_setup = setup;
    scanouts_seen = 0;
}

const KitHostSetup& kit_host() { return host_setup; }

std::uint64_t kit_scanouts_seen() { return scanouts_seen; }

void music_simulated_scanout(std::uint64_t scanout) {
    // Stored first, so timer or stream code asking kit_scanouts_seen gets the new count.
    scanouts_seen = scanout;
    timer_simulated_scanout(scanout);
    stream_simulated_scanout(scanout);
}

void music_poll() {
    timer_poll();
    stream_picture_shown();
}

void music_seek(std::uint32_t position) { stream_seek(position); }

void music_await(int scene, std::uint32_t position, std::uint32_t row) { stream_await(scene, position, row); }

// Unlike music_get_play_status, this records no error when nothing plays.
bool music_current_status(PlayStatus* status) { return stream_playing() && stream_status(status); }
void music_hold_device(bool held) { stream_hold_device(held); }
void music_mute(bool muted) { stream_mute(muted); }
bool music_current_place(SongPlace* place) { return stream_playing() && stream_place(place); }

void music_keep(KitKept* kept) {
    kept->ticks = timer_ticks();
    stream_keep(&kept->stream);
}

bool music_restore(std::uint64_t scanout, const KitKept& kept) {
    // In real time nothing can be replayed, so this refuses before changing anything. A false from
    // stream_restore comes later, with the count and ticks already set back.
    if (!host_setup.simulated_display && !host_setup.lock_step) return false;
    scanouts_seen = scanout;
    timer_restore(kept.ticks);
    return stream_restore(scanout, kept.stream);
}
