// Module loading and the play stream: libxmp renders the song one tracker tick
// at a time; every tick's samples are tagged with its position and row, so the
// play status can name the tick whose sound is leaving the speaker now, not
// the one being mixed ahead of it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/audio.h"
#include "platform/host/recorder.h"
#include "platform/music/kit_internal.h"

struct MusicModule {
    xmp_context context;
};

namespace {

constexpr std::size_t kLargestModule = std::size_t{64} << 20;  // far beyond any XM a tracker saves
constexpr char kXmSignature[] = "Extended Module: ";
// How far the mixer works ahead of what is heard, in sample frames.
constexpr std::uint64_t kMixAhead = 2048;
// Tags older than what is heard are dropped beyond this many.
constexpr std::size_t kTagsKept = 256;
// In lock-step with a device, how far the mix runs ahead of the scan-outs, in
// display periods: the device's queue never runs dry between two of them.
constexpr std::uint64_t kLockStepAheadPeriods = 6;

using Tag = SongTick;

std::mutex lock;  // guards everything below against the mixer thread
MusicModule* playing = nullptr;
SoundConfig config{SoundOutput::offline, 44100};
bool looping = true;
bool ended = false;
bool heard_mix = false;  // mixed to be heard, not the cheapest way
bool quiet = false;      // mixed again to come back to a point: handed to no one
bool muted = false;      // the device is handed silence
std::uint64_t handed = 0;  // sample frames rendered and handed to the output
std::deque<Tag> tags;
PlayStatus before_first_tick{};  // what the status says until a tick is heard
std::uint64_t offline_heard = 0;
std::uint64_t song_length_ms = 0;
std::uint64_t start_scanout = 0;
std::chrono::steady_clock::time_point start_time;

std::thread mixer;
bool stopping = false;

// What the scene now running waits for, and whether the song has been there
// since. Every loop of the song after its first plays the same positions, so
// a whole loop without the point means it never comes.
struct Awaited {
    bool active = false;
    int scene = 0;
    std::uint32_t position = 0, row = 0;
    std::uint32_t loops_at_start = 0;  // loops heard when the scene began
    std::int64_t last_loop_there = -1;  // the last loop rendered at the point
};
Awaited awaited;

std::string quoted(const char* name) { return std::string("'") + name + "'"; }

// Starts the player at rate; unheard, it mixes the cheapest way.
bool start_player(MusicModule* module, int rate, bool heard) {
    if (xmp_start_player(module->context, rate, 0) != 0) {
        music_fail(kMusicBadModule, "The module cannot be played at " + std::to_string(rate) + " Hz");
        return false;
    }
    if (!heard) {
        xmp_set_player(module->context, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
        xmp_set_player(module->context, XMP_PLAYER_DSP, 0);
        xmp_set_player(module->context, XMP_PLAYER_VOLUME, 0);
    }
    return true;
}

// Plays the next tracker tick into info; false once the song has ended (for
// a song that does not loop, at its first loop).
bool play_tick(MusicModule* module, bool loop, xmp_frame_info* info) {
    if (xmp_play_frame(module->context) != 0) return false;
    xmp_get_frame_info(module->context, info);
    return loop || info->loop_count == 0;
}

SongTick tag_of(const xmp_frame_info& info, std::uint64_t first_frame) {
    return {first_frame,
            {static_cast<std::uint32_t>(info.pos), static_cast<std::uint32_t>(info.pattern),
             static_cast<std::uint32_t>(info.row), 0, static_cast<std::uint32_t>(info.loop_count)},
            static_cast<std::uint64_t>(info.time), static_cast<std::uint32_t>(info.frame)};
}

// Renders one tracker tick and hands its samples on. Called with lock held.
void render_tick() {
    static xmp_frame_info info;
    if (ended || !play_tick(playing, looping, &info)) {
        ended = true;
        return;
    }
    const auto frames = static_cast<std::uint64_t>(info.buffer_size / 4);  // 16-bit stereo
    song_length_ms = static_cast<std::uint64_t>(info.total_time);
    if (awaited.active && static_cast<std::uint32_t>(info.pos) == awaited.position &&
        static_cast<std::uint32_t>(info.row) >= awaited.row)
        awaited.last_loop_there = info.loop_count;
    tags.push_back(tag_of(info, handed));
    const auto* samples = static_cast<const std::int16_t*>(info.buffer);
    if (quiet) {
        handed += frames;
        return;
    }
    if (config.output == SoundOutput::device && muted) {
        const std::vector<std::int16_t> silence(2 * frames, 0);
        host_audio_queue(silence.data(), static_cast<int>(frames));
    } else if (config.output == SoundOutput::device) {
        host_audio_queue(samples, static_cast<int>(frames));
    }
    if (config.output == SoundOutput::offline) {
        // Sample frame 0 of the stream is heard at its start scan-out.
        const std::uint64_t start = start_scanout * static_cast<std::uint64_t>(config.mixing_rate) * 1000 /
                                    kSimulatedDisplayMillihertz;
        recorder_audio(samples, static_cast<int>(frames), config.mixing_rate, start + handed);
    }
    handed += frames;
}

// The stream follows the scan-outs: offline, or a player's window.
bool lock_step() { return config.output == SoundOutput::offline || kit_host().lock_step; }

// Sample frames that have left the speaker. Called with lock held.
std::uint64_t frames_heard() {
    if (lock_step()) return offline_heard;
    switch (config.output) {
    case SoundOutput::device: {
        const std::uint64_t held = host_audio_frames_held();
        return handed > held ? handed - held : 0;
    }
    case SoundOutput::silent: {
        const auto elapsed = std::chrono::steady_clock::now() - start_time;
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
               static_cast<std::uint64_t>(config.mixing_rate) / 1'000'000;
    }
    case SoundOutput::offline:
        return offline_heard;
    }
    return 0;
}

void drop_old_tags(std::uint64_t heard) {
    while (tags.size() > kTagsKept && tags[1].first_frame <= heard) tags.pop_front();
}

// A device that stops playing (unplugged, say) holds its samples for ever;
// the song then goes on silently in real time from where it was heard.
void carry_on_without_device() {
    const std::uint64_t heard = frames_heard();
    host_audio_clear();
    config.output = SoundOutput::silent;
    start_time = std::chrono::steady_clock::now() -
                 std::chrono::microseconds(heard * 1'000'000 / static_cast<std::uint64_t>(config.mixing_rate));
}

void run_mixer() {
    std::unique_lock<std::mutex> hold(lock);
    while (!stopping) {
        if (config.output == SoundOutput::device && host_audio_lost()) carry_on_without_device();
        const std::uint64_t heard = frames_heard();
        while (!ended && handed < heard + kMixAhead) render_tick();
        drop_old_tags(heard);
        // A round mixes kMixAhead sample frames ahead of what was heard (46 ms
        // at 44100 Hz, more at the unheard rate): a nap of a fifth of that
        // keeps a device's queue full.
        const auto nap = std::chrono::milliseconds(config.output == SoundOutput::device ? 10 : 20);
        hold.unlock();
        std::this_thread::sleep_for(nap);
        hold.lock();
    }
}

// Reads the whole file into bytes; false with the error recorded otherwise.
bool read_module_file(const char* file_name, std::vector<std::uint8_t>* bytes) {
    const std::string cannot_open = "Unable to open module file " + quoted(file_name) + ": ";
    // Without blocking: opening a FIFO would wait for a writer.
    const int fd = open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        music_fail(kMusicOpenFile, cannot_open + std::strerror(errno));
        return false;
    }
    struct stat info {};
    bool ok = false;
    if (fstat(fd, &info) != 0) {
        music_fail(kMusicOpenFile, cannot_open + std::strerror(errno));
    } else if (S_ISDIR(info.st_mode)) {
        music_fail(kMusicOpenFile, cannot_open + std::strerror(EISDIR));
    } else if (!S_ISREG(info.st_mode)) {
        music_fail(kMusicOpenFile, cannot_open + "not a regular file");
    } else {
        // Read to the end rather than trust the size, which may change as it is read.
        std::uint8_t chunk[65536];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                music_fail(kMusicReadFile, "Unable to read module file " + quoted(file_name) + ": " +
                                               std::strerror(errno));
                break;
            }
            if (n == 0) {
                ok = true;
                break;
            }
            if (bytes->size() + static_cast<std::size_t>(n) > kLargestModule) {
                music_fail(kMusicTooLarge, "Module file " + quoted(file_name) + " is too large (over " +
                                               std::to_string(kLargestModule >> 20) + " MB)");
                break;
            }
            bytes->insert(bytes->end(), chunk, chunk + n);
        }
    }
    close(fd);
    return ok;
}

// An installed program keeps its module in share/retrace beside its bin/.
std::string installed_copy(const char* file_name) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || std::strchr(file_name, '/')) return {};
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/'));
    return dir + "/../share/retrace/" + file_name;
}

}  // namespace

MusicModule* module_load(const char* file_name) {
    std::vector<std::uint8_t> bytes;
    // The current directory first, as the demo asks; then the installed copy.
    const std::string fallback = installed_copy(file_name);
    if (access(file_name, F_OK) != 0 && !fallback.empty() && access(fallback.c_str(), R_OK) == 0) {
        if (!read_module_file(fallback.c_str(), &bytes)) return nullptr;
    } else if (!read_module_file(file_name, &bytes)) {
        return nullptr;
    }
    const std::size_t signature = sizeof kXmSignature - 1;
    if (bytes.size() < signature || std::memcmp(bytes.data(), kXmSignature, signature) != 0) {
        music_fail(kMusicNotXm, "Module file " + quoted(file_name) + " is not an XM module");
        return nullptr;
    }
    std::string why;
    if (!xm_layout_complete(bytes.data(), bytes.size(), &why)) {
        music_fail(kMusicBadModule, "Module file " + quoted(file_name) + " is damaged: " + why);
        return nullptr;
    }
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(context);
        music_fail(kMusicBadModule, "Module file " + quoted(file_name) + " is damaged or unsupported");
        return nullptr;
    }
    return new MusicModule{context};
}

void module_free(MusicModule* module) {
    xmp_release_module(module->context);
    xmp_free_context(module->context);
    delete module;
}

bool stream_start(MusicModule* module, const SoundConfig& sound, bool loop) {
    stream_stop();
    std::lock_guard<std::mutex> hold(lock);
    const bool heard = sound.output == SoundOutput::device || recorder_active();
    SoundConfig mixing = sound;
    if (!heard) mixing.mixing_rate = kUnheardRate;
    if (!start_player(module, mixing.mixing_rate, heard)) return false;
    heard_mix = heard;
    playing = module;
    config = mixing;
    looping = loop;
    ended = false;
    awaited = Awaited{};
    handed = 0;
    offline_heard = 0;
    tags.clear();
    before_first_tick = PlayStatus{};
    start_scanout = kit_scanouts_seen();
    start_time = std::chrono::steady_clock::now();
    if (!lock_step()) {
        stopping = false;
        mixer = std::thread(run_mixer);
    }
    return true;
}

bool render_whole_song(MusicModule* module, int rate, bool heard, RenderedSong* song) {
    if (!start_player(module, rate, heard)) return false;
    xmp_frame_info info{};
    song->frames = 0;
    while (play_tick(module, false, &info)) {
        song->ticks.push_back(tag_of(info, song->frames));
        const auto* samples = static_cast<const std::int16_t*>(info.buffer);
        if (heard) song->samples.insert(song->samples.end(), samples, samples + info.buffer_size / 2);
        song->frames += static_cast<std::uint64_t>(info.buffer_size / 4);
    }
    // The tick that began the second time through.
    song->loop_position = static_cast<std::uint32_t>(info.pos);
    xmp_end_player(module->context);
    return true;
}

std::uint64_t music_song_length_ms() {
    std::lock_guard<std::mutex> hold(lock);
    return song_length_ms;
}

bool stream_playing() {
    std::lock_guard<std::mutex> hold(lock);
    return playing != nullptr;
}

bool stream_plays(const MusicModule* module) {
    std::lock_guard<std::mutex> hold(lock);
    return module && playing == module;
}

// The last sample frame heard belongs to the newest tick that began at or
// before it; before the first sample the song stands at its start. Called
// with lock held.
static const Tag* tag_heard() {
    const std::uint64_t heard = frames_heard();
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag)
        if (heard > tag->first_frame) return &*tag;
    return nullptr;
}

static std::uint32_t loops_heard() {
    const Tag* tag = tag_heard();
    return tag ? tag->status.loops : before_first_tick.loops;
}

void stream_await(int scene, std::uint32_t position, std::uint32_t row) {
    std::lock_guard<std::mutex> hold(lock);
    awaited = {true, scene, position, row, loops_heard(), -1};
}

bool stream_can_reach_awaited() {
    std::lock_guard<std::mutex> hold(lock);
    if (!awaited.active || !playing) return true;
    // Once the first loop heard whole in this scene is over, the point was in
    // it (a poll may have missed it: it comes again) or it is in none.
    const std::int64_t first_whole_loop = std::int64_t{awaited.loops_at_start} + 1;
    if (loops_heard() <= first_whole_loop || awaited.last_loop_there >= first_whole_loop) return true;
    music_fail_never_there(awaited.scene, awaited.position, awaited.row);
    return false;
}

bool stream_status(PlayStatus* status) {
    std::lock_guard<std::mutex> hold(lock);
    if (!playing) return false;
    const Tag* tag = tag_heard();
    *status = tag ? tag->status : before_first_tick;
    return true;
}

std::uint64_t music_song_time_ms() {
    std::lock_guard<std::mutex> hold(lock);
    const Tag* tag = playing ? tag_heard() : nullptr;
    return tag ? tag->song_time_ms : 0;
}

void stream_stop() {
    if (mixer.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        mixer.join();
    }
    std::lock_guard<std::mutex> hold(lock);
    if (!playing) return;
    xmp_end_player(playing->context);
    if (config.output == SoundOutput::device) host_audio_clear();
    playing = nullptr;
}

void stream_seek(std::uint32_t position) {
    std::lock_guard<std::mutex> hold(lock);
    if (!playing) return;
    xmp_set_position(playing->context, static_cast<int>(position));
    // What is queued for the device is from before the jump: drop it, and
    // until the first tick after it is heard the song stands at the jump.
    if (config.output == SoundOutput::device) host_audio_clear();
    tags.clear();
    before_first_tick = PlayStatus{position, 0, 0, 0, 0};
}

bool stream_place(SongPlace* place) {
    std::lock_guard<std::mutex> hold(lock);
    if (!playing) return false;
    const Tag* tag = tag_heard();
    *place = tag ? SongPlace{tag->status.position, tag->status.row, tag->tick_in_row}
                 : SongPlace{before_first_tick.position, before_first_tick.row, 0};
    return true;
}

void stream_keep(StreamKept* kept) {
    std::lock_guard<std::mutex> hold(lock);
    *kept = {awaited.active, awaited.scene, awaited.position, awaited.row, awaited.loops_at_start,
             awaited.last_loop_there};
}

// Lock-step: by scan-out n the song has sounded for (n - start) display
// periods, every sample of which is rendered before the status is read.
// Called with lock held.
static void render_to_scanout(std::uint64_t scanout) {
    const std::uint64_t per_period = static_cast<std::uint64_t>(config.mixing_rate) * 1000 / kSimulatedDisplayMillihertz;
    offline_heard = (scanout - start_scanout) * per_period;
    const std::uint64_t ahead = config.output == SoundOutput::device && !quiet ? kLockStepAheadPeriods * per_period : 0;
    while (!ended && handed < offline_heard + ahead) render_tick();
    drop_old_tags(offline_heard);
}

// The player cannot be set back to a tick, so the song is played again from
// its start: unheard, the whole song takes a few tens of milliseconds.
bool stream_restore(std::uint64_t scanout, const StreamKept& kept) {
    std::lock_guard<std::mutex> hold(lock);
    if (!playing || !lock_step() || recorder_active()) return false;
    xmp_end_player(playing->context);
    if (!start_player(playing, config.mixing_rate, false)) return false;
    ended = false;
    handed = 0;
    tags.clear();
    before_first_tick = PlayStatus{};
    awaited = Awaited{};  // the loops rendered again were seen the first time
    quiet = true;
    render_to_scanout(scanout);
    quiet = false;
    if (heard_mix) {
        // As the player was started to be heard (libxmp's defaults).
        xmp_set_player(playing->context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        xmp_set_player(playing->context, XMP_PLAYER_DSP, XMP_DSP_LOWPASS);
        xmp_set_player(playing->context, XMP_PLAYER_VOLUME, 100);
    }
    awaited = {kept.awaiting, kept.scene, kept.position, kept.row, kept.loops_at_start, kept.last_loop_there};
    return true;
}

void stream_mute(bool mute) {
    std::lock_guard<std::mutex> hold(lock);
    muted = mute;
}

// Held, the device is emptied, and no scan-out mixes more. Let go, what it
// holds runs ahead of the scan-outs by what the mix ran ahead: silence as
// long as that, and the mix follows it.
void stream_hold_device(bool held) {
    std::lock_guard<std::mutex> hold(lock);
    if (!playing || config.output != SoundOutput::device || !lock_step()) return;
    host_audio_clear();
    if (held) return;
    const std::vector<std::int16_t> silence(2 * (handed - std::min(handed, offline_heard)), 0);
    if (!silence.empty()) host_audio_queue(silence.data(), static_cast<int>(silence.size() / 2));
}

// The device is fed by the mix, which follows the scan-outs by itself.
void stream_picture_shown() {}

void stream_simulated_scanout(std::uint64_t scanout) {
    std::lock_guard<std::mutex> hold(lock);
    if (!playing || !lock_step()) return;
    render_to_scanout(scanout);
}
