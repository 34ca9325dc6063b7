// The song table's file: the signature "RTSONG01", then seven 32-bit fields
// (heard rate, unheard rate, length in ms, loop tick, heard and unheard frames
// at the end, tick count), then 16 bytes a tick: its heard and unheard first
// frames, position, pattern, row and loop count one byte each, and the song's
// time in ms.

#include "platform/music/song_table.h"

#include <cstring>

namespace {

constexpr char kSignature[8] = {'R', 'T', 'S', 'O', 'N', 'G', '0', '1'};
constexpr std::size_t kHeaderBytes = sizeof kSignature + 7 * 4;
constexpr std::size_t kTickBytes = 16;

void put32(std::vector<std::uint8_t>* out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

std::vector<std::uint8_t> song_table_bytes(const SongTable& table) {
    std::vector<std::uint8_t> out(kSignature, kSignature + sizeof kSignature);
    for (std::uint32_t field : {table.heard_rate, table.unheard_rate, table.length_ms, table.loop_tick,
                                table.heard_frames, table.unheard_frames,
                                static_cast<std::uint32_t>(table.ticks.size())})
        put32(&out, field);
    for (const SongTableTick& tick : table.ticks) {
        put32(&out, tick.heard_frame);
        put32(&out, tick.unheard_frame);
        for (std::uint32_t field : {tick.status.position, tick.status.pattern, tick.status.row, tick.status.loops})
            out.push_back(static_cast<std::uint8_t>(field));
        put32(&out, tick.song_time_ms);
    }
    return out;
}

bool song_table_read(const std::uint8_t* bytes, std::size_t size, SongTable* table, std::string* why) {
    if (size < kHeaderBytes || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        *why = "not a song table";
        return false;
    }
    const std::uint8_t* field = bytes + sizeof kSignature;
    SongTable read;
    read.heard_rate = get32(field);
    read.unheard_rate = get32(field + 4);
    read.length_ms = get32(field + 8);
    read.loop_tick = get32(field + 12);
    read.heard_frames = get32(field + 16);
    read.unheard_frames = get32(field + 20);
    const std::uint32_t count = get32(field + 24);
    if ((size - kHeaderBytes) / kTickBytes != count || (size - kHeaderBytes) % kTickBytes != 0) {
        *why = "the table is cut short or has bytes beyond its " + std::to_string(count) + " ticks";
        return false;
    }
    if (count == 0 || read.heard_rate == 0 || read.unheard_rate == 0 || read.loop_tick >= count) {
        *why = "the table holds no song";
        return false;
    }
    read.ticks.resize(count);
    const std::uint8_t* at = bytes + kHeaderBytes;
    for (std::uint32_t i = 0; i < count; ++i, at += kTickBytes) {
        SongTableTick& tick = read.ticks[i];
        tick.heard_frame = get32(at);
        tick.unheard_frame = get32(at + 4);
        tick.status = {at[8], at[9], at[10], 0, at[11]};
        tick.song_time_ms = get32(at + 12);
        // Every tick sounds for at least one frame, and the last one ends
        // where the song does.
        const bool follows = i == 0 ? tick.heard_frame == 0 && tick.unheard_frame == 0
                                    : tick.heard_frame > read.ticks[i - 1].heard_frame &&
                                          tick.unheard_frame > read.ticks[i - 1].unheard_frame;
        if (!follows) {
            *why = "tick " + std::to_string(i) + " does not begin after the one before";
            return false;
        }
    }
    if (read.heard_frames <= read.ticks.back().heard_frame || read.unheard_frames <= read.ticks.back().unheard_frame) {
        *why = "the song ends before its last tick";
        return false;
    }
    *table = std::move(read);
    return true;
}
