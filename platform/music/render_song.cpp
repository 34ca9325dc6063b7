// Renders the song for the browser build, which has no tracker player: the
// play stream's heard sound at 48000 Hz into a WAV file (the site's build
// compresses it), and the table of its ticks, with where each begins in the
// heard sound and in the unheard mix of a simulated run.
//   render_song MODULE.xm SOUND.wav TABLE

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/music/kit_internal.h"
#include "platform/music/song_table.h"

namespace {

constexpr int kHeardRate = 48000;  // the audio file's: what its codec runs at

int fail(const std::string& what) {
    std::fprintf(stderr, "render_song: %s\n", what.c_str());
    return 1;
}

std::string kit_error() { return music_error_message(music_last_error()); }

void put16(std::FILE* file, std::uint16_t value) {
    std::fputc(value & 0xFF, file);
    std::fputc(value >> 8, file);
}

void put32(std::FILE* file, std::uint32_t value) {
    put16(file, static_cast<std::uint16_t>(value));
    put16(file, static_cast<std::uint16_t>(value >> 16));
}

bool write_wav(const char* path, const std::vector<std::int16_t>& samples) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(file, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(file, 16);               // the format chunk's size
    put16(file, 1);                // PCM
    put16(file, 2);                // stereo
    put32(file, kHeardRate);
    put32(file, kHeardRate * 4);   // bytes a second
    put16(file, 4);                // bytes a frame
    put16(file, 16);               // bits a sample
    std::fwrite("data", 1, 4, file);
    put32(file, data_bytes);
    for (std::int16_t sample : samples) put16(file, static_cast<std::uint16_t>(sample));
    return std::fclose(file) == 0;
}

bool same_place(const PlayStatus& a, const PlayStatus& b) {
    return a.position == b.position && a.pattern == b.pattern && a.row == b.row && a.loops == b.loops;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: render_song MODULE.xm SOUND.wav TABLE");
    MusicModule* module = module_load(argv[1]);
    if (!module) return fail(kit_error());
    RenderedSong heard, unheard;
    const bool rendered = render_whole_song(module, kHeardRate, true, &heard) &&
                          render_whole_song(module, kUnheardRate, false, &unheard);
    module_free(module);
    if (!rendered) return fail(kit_error());
    // The two mixes play the same ticks, each at its own rate.
    if (heard.ticks.size() != unheard.ticks.size()) return fail("the heard and unheard mixes differ in ticks");
    SongTable table;
    table.heard_rate = kHeardRate;
    table.unheard_rate = kUnheardRate;
    table.heard_frames = static_cast<std::uint32_t>(heard.frames);
    table.unheard_frames = static_cast<std::uint32_t>(unheard.frames);
    table.length_ms = static_cast<std::uint32_t>(heard.frames * 1000 / kHeardRate);
    bool loop_found = false;
    for (std::size_t i = 0; i < heard.ticks.size(); ++i) {
        const SongTick& tick = heard.ticks[i];
        if (!same_place(tick.status, unheard.ticks[i].status)) return fail("the mixes differ at tick " + std::to_string(i));
        table.ticks.push_back({static_cast<std::uint32_t>(tick.first_frame),
                               static_cast<std::uint32_t>(unheard.ticks[i].first_frame), tick.status,
                               static_cast<std::uint32_t>(tick.song_time_ms)});
        if (!loop_found && tick.status.position == heard.loop_position) {
            table.loop_tick = static_cast<std::uint32_t>(i);
            loop_found = true;
        }
    }
    if (!write_wav(argv[2], heard.samples)) return fail(std::string("cannot write ") + argv[2]);
    const std::vector<std::uint8_t> bytes = song_table_bytes(table);
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        return fail(std::string("cannot write ") + argv[3]);
    std::printf("%zu ticks, %u ms, %u frames at %d Hz\n", table.ticks.size(), table.length_ms, table.heard_frames,
                kHeardRate);
    return 0;
}
