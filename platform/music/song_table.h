// The song as the browser build plays it. No tracker player runs there, so the
// play stream renders the song natively ahead of time: its heard sound goes
// into a compressed audio file beside this table, and the table names every
// tracker tick, where it begins in that sound and in the unheard mix of a
// simulated run, and where the song stands while it sounds. The play status
// is read from the table at the sound being heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/music/music.h"

struct SongTableTick {
    std::uint32_t heard_frame;    // the tick's first sample frame in the audio file
    std::uint32_t unheard_frame;  // ... in the unheard mix of a simulated run
    PlayStatus status;
    std::uint32_t song_time_ms;
};

struct SongTable {
    std::uint32_t heard_rate = 0;    // sample frames per second of the audio file
    std::uint32_t unheard_rate = 0;  // ... of the unheard mix
    std::uint32_t length_ms = 0;     // the song once through
    std::uint32_t loop_tick = 0;     // where a looping song goes on after its last tick
    std::uint32_t heard_frames = 0, unheard_frames = 0;  // where its last tick ends
    std::vector<SongTableTick> ticks;
};

// The table as a file: little-endian fields after an 8-byte signature. An XM
// song's positions, patterns and rows each fit a byte.
std::vector<std::uint8_t> song_table_bytes(const SongTable& table);
// False, with why, unless bytes hold a whole table whose ticks follow one
// another.
bool song_table_read(const std::uint8_t* bytes, std::size_t size, SongTable* table, std::string* why);
