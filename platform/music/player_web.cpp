// The play stream of the browser build, which has no tracker player: the song
// was rendered natively by the play stream (render_song), and here its table
// of ticks names where the song stands at the sound being heard. On a
// simulated display that is the unheard mix the desktop's headless run hears,
// frame for frame, so the two runs see the same positions at the same
// scan-outs; in the page it is the audio file the backend plays. A player's
// run in the page does both: the song stands where the unheard mix does, and
// the audio file is played from the same point of the song, started again
// there after every pause and seek.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/song_audio.h"
#include "platform/music/kit_internal.h"
#include "platform/music/song_table.h"

struct MusicModule {
    SongTable table;
};

namespace {

MusicModule* playing = nullptr;
SoundConfig config{SoundOutput::offline, 44100};
bool looping = true;
PlayStatus before_first_tick{};  // what the status says until a tick is heard
bool sound_due = false;  // a player's sound is to start again at the next picture shown
bool sound_held = false;  // ... but not while paused

// Simulated: the mix heard so far, in unheard frames, and the frame of the
// song at which that mix stood at output_base (it moves on a seek).
std::uint64_t start_scanout = 0;
std::uint64_t offline_heard = 0;
std::uint64_t output_base = 0;
std::uint64_t song_base = 0;

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// vq-ru8r.xm's rendered song is vq-ru8r.ticks beside it.
std::string table_file(const char* module_file) {
    std::string name = module_file;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.erase(dot);
    return name + ".ticks";
}

bool read_file(const std::string& path, std::vector<std::uint8_t>* bytes, int* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = errno;
        return false;
    }
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    const bool ok = !std::ferror(file);
    *error = errno;
    std::fclose(file);
    return ok;
}

// The song follows the scan-outs: offline, or in a player's run.
bool follows_scanouts() { return config.output == SoundOutput::offline || kit_host().lock_step; }

// The backend plays the audio file, or keeps its time: all but offline.
bool backend_plays() { return config.output != SoundOutput::offline; }

std::uint32_t frame_of(const SongTableTick& tick) { return follows_scanouts() ? tick.unheard_frame : tick.heard_frame; }

std::uint32_t song_end(const SongTable& table) { return follows_scanouts() ? table.unheard_frames : table.heard_frames; }

// The frame of the song being heard; 0 or less before its first.
std::int64_t song_frame_heard() {
    if (follows_scanouts())
        return static_cast<std::int64_t>(song_base + offline_heard) - static_cast<std::int64_t>(output_base);
    return host_song_frame_heard(static_cast<int>(playing->table.heard_rate));
}

// The frame of the song's first time through that frame stands for: past
// the end a looping song goes round again from its loop tick, one more loop
// each time.
std::uint64_t within_loop(std::uint64_t at, std::uint32_t* loops) {
    const SongTable& table = playing->table;
    *loops = 0;
    const std::uint64_t end = song_end(table);
    if (!looping || at <= end) return at;
    const std::uint64_t loop_start = frame_of(table.ticks[table.loop_tick]);
    const std::uint64_t period = end - loop_start;
    const std::uint64_t beyond = at - end;
    const std::uint64_t pass = (beyond - 1) / period;
    *loops = static_cast<std::uint32_t>(pass + 1);
    return loop_start + beyond - pass * period;
}

// The tick sounding at frame `at` of the first time through: the newest
// that began before it; past the end of a song that does not loop, its last.
const SongTableTick* tick_at(std::uint64_t at) {
    const SongTable& table = playing->table;
    std::size_t low = 0, high = table.ticks.size();  // the answer is in [low, high)
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        if (frame_of(table.ticks[mid]) < at)
            low = mid;
        else
            high = mid;
    }
    return &table.ticks[low];
}

// The tick heard at frame, and the loops heard before it. Null before the
// first tick.
const SongTableTick* tick_heard(std::int64_t frame, std::uint32_t* loops) {
    *loops = 0;
    if (frame <= 0) return nullptr;
    return tick_at(within_loop(static_cast<std::uint64_t>(frame), loops));
}

// The backend plays the song's sound, or keeps its time alone when no sound
// was asked for.
void play_from(std::uint32_t frame) {
    const SongTable& table = playing->table;
    const std::int64_t loop_frame = looping ? table.ticks[table.loop_tick].heard_frame : -1;
    host_song_play(frame, loop_frame, static_cast<int>(table.heard_rate), config.output == SoundOutput::device);
}

// The frame of the audio file at the point of the song that the unheard mix
// has come to: the same tick, as far into it.
std::uint32_t heard_frame_now() {
    const SongTable& table = playing->table;
    const std::int64_t frame = song_frame_heard();
    if (frame <= 0) return 0;
    std::uint32_t loops;
    const std::uint64_t at = within_loop(static_cast<std::uint64_t>(frame), &loops);
    const SongTableTick* tick = tick_at(at);
    const std::size_t next = static_cast<std::size_t>(tick - table.ticks.data()) + 1;
    const std::uint32_t tick_end = next < table.ticks.size() ? table.ticks[next].heard_frame : table.heard_frames;
    const std::uint64_t into = (at - tick->unheard_frame) * table.heard_rate / table.unheard_rate;
    return tick->heard_frame + static_cast<std::uint32_t>(std::min<std::uint64_t>(into, tick_end - tick->heard_frame));
}

// A player's sound stops, to start again in step at the next picture shown.
void restart_sound() {
    if (!kit_host().lock_step || !backend_plays()) return;
    host_song_stop();
    sound_due = true;
}

}  // namespace

MusicModule* module_load(const char* file_name) {
    const std::string path = table_file(file_name);
    std::vector<std::uint8_t> bytes;
    int error = 0;
    if (!read_file(path, &bytes, &error)) {
        music_fail(kMusicOpenFile, "Unable to open module file " + quoted(file_name) + ": its rendered song " +
                                       quoted(path) + ": " + std::strerror(error));
        return nullptr;
    }
    auto* module = new MusicModule;
    std::string why;
    if (!song_table_read(bytes.data(), bytes.size(), &module->table, &why)) {
        delete module;
        music_fail(kMusicBadModule, "Module file " + quoted(file_name) + " is damaged: its rendered song " +
                                        quoted(path) + ": " + why);
        return nullptr;
    }
    return module;
}

void module_free(MusicModule* module) { delete module; }

bool stream_start(MusicModule* module, const SoundConfig& sound, bool loop) {
    stream_stop();
    playing = module;
    config = sound;
    looping = loop;
    before_first_tick = PlayStatus{};
    start_scanout = kit_scanouts_seen();
    offline_heard = output_base = song_base = 0;
    sound_due = sound_held = false;
    if (!follows_scanouts()) play_from(0);
    restart_sound();
    return true;
}

std::uint64_t music_song_length_ms() { return playing ? playing->table.length_ms : 0; }

bool stream_playing() { return playing != nullptr; }

bool stream_plays(const MusicModule* module) { return module && playing == module; }

bool stream_status(PlayStatus* status) {
    if (!playing) return false;
    std::uint32_t loops;
    const SongTableTick* tick = tick_heard(song_frame_heard(), &loops);
    *status = tick ? tick->status : before_first_tick;
    if (tick) status->loops = loops;
    return true;
}

std::uint64_t music_song_time_ms() {
    if (!playing) return 0;
    std::uint32_t loops;
    const SongTableTick* tick = tick_heard(song_frame_heard(), &loops);
    return tick ? tick->song_time_ms : 0;
}

namespace {

// What the running scene waits for, and whether the table has it at all.
struct Awaited {
    bool active = false;
    int scene = 0;
    std::uint32_t position = 0, row = 0;
    std::uint32_t loops_at_start = 0;
    bool in_song = true;
};
Awaited awaited;

std::uint32_t loops_heard() {
    std::uint32_t loops = 0;
    tick_heard(song_frame_heard(), &loops);
    return loops;
}

}  // namespace

void stream_await(int scene, std::uint32_t position, std::uint32_t row) {
    awaited = {true, scene, position, row, playing ? loops_heard() : 0, false};
    if (!playing) return;
    for (const SongTableTick& tick : playing->table.ticks)
        if (tick.status.position == position && tick.status.row >= row) awaited.in_song = true;
}

// A point the song's table never holds fails once a whole loop has been
// heard since the scene began, as the native stream finds it.
bool stream_can_reach_awaited() {
    if (!awaited.active || !playing || awaited.in_song) return true;
    if (loops_heard() <= awaited.loops_at_start + 1) return true;
    music_fail_never_there(awaited.scene, awaited.position, awaited.row);
    return false;
}

void stream_stop() {
    if (playing && backend_plays()) host_song_stop();
    playing = nullptr;
    sound_due = false;
}

// As the desktop's stream jumps: the ticks already mixed are heard to their
// end, and the song goes on from the first tick of position after them.
void stream_seek(std::uint32_t position) {
    if (!playing) return;
    const SongTable& table = playing->table;
    const SongTableTick* first = nullptr;
    for (const SongTableTick& tick : table.ticks)
        if (tick.status.position == position) {
            first = &tick;
            break;
        }
    if (!first) return;  // a position the song does not have: it plays on
    before_first_tick = PlayStatus{position, 0, 0, 0, 0};
    if (!follows_scanouts()) {
        play_from(first->heard_frame);
        return;
    }
    // The desktop mixes whole ticks until it has mixed what is heard.
    std::uint64_t mixed = offline_heard;
    const std::int64_t heard = song_frame_heard();
    if (heard > 0) {
        std::uint32_t loops;
        const SongTableTick* tick = tick_heard(heard, &loops);
        const std::size_t next = static_cast<std::size_t>(tick - table.ticks.data()) + 1;
        const std::uint64_t tick_end = next < table.ticks.size() ? frame_of(table.ticks[next]) : song_end(table);
        if (loops == 0 && tick_end > static_cast<std::uint64_t>(heard)) mixed += tick_end - static_cast<std::uint64_t>(heard);
    }
    output_base = mixed;
    song_base = first->unheard_frame;
    restart_sound();
}

// Lock-step: by scan-out n the song has sounded for (n - start) display
// periods of the unheard mix.
void stream_simulated_scanout(std::uint64_t scanout) {
    if (!playing || !follows_scanouts()) return;
    offline_heard = (scanout - start_scanout) * playing->table.unheard_rate * 1000 / kSimulatedDisplayMillihertz;
}

bool stream_place(SongPlace* place) {
    if (!playing) return false;
    std::uint32_t loops;
    const SongTableTick* tick = tick_heard(song_frame_heard(), &loops);
    if (!tick) {
        *place = {before_first_tick.position, before_first_tick.row, 0};
        return true;
    }
    // The row's ticks follow one another in the table.
    const SongTableTick* first = tick;
    while (first != playing->table.ticks.data() && (first - 1)->status.position == tick->status.position &&
           (first - 1)->status.row == tick->status.row)
        --first;
    *place = {tick->status.position, tick->status.row, static_cast<std::uint32_t>(tick - first)};
    return true;
}

void stream_keep(StreamKept* kept) {
    *kept = {awaited.active, awaited.scene, awaited.position, awaited.row, awaited.loops_at_start, -1};
}

// The table says where the song stands at any frame, so a simulated stream
// only moves its count of the mix heard.
bool stream_restore(std::uint64_t scanout, const StreamKept& kept) {
    if (!playing || !follows_scanouts()) return false;
    restart_sound();
    before_first_tick = PlayStatus{};
    output_base = song_base = 0;
    stream_simulated_scanout(scanout);
    if (kept.awaiting) stream_await(kept.scene, kept.position, kept.row);
    awaited.active = kept.awaiting;
    awaited.loops_at_start = kept.loops_at_start;
    return true;
}

void stream_hold_device(bool held) {
    if (!playing) return;
    sound_held = held;
    restart_sound();
}

void stream_picture_shown() {
    if (!playing || !sound_due || sound_held) return;
    sound_due = false;
    play_from(heard_frame_now());
}

void stream_mute(bool) {}

