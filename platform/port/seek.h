// The seek: where the simulated timeline stood at each scan-out it has passed,
// the targets a seek or a start names, and the silent replay that brings the
// demo from a kept frame to the target. On the simulated display every scan-out
// is the same in every run, so the state a seek lands in is the very state a
// run from the start holds there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/music/music_port.h"
#include "platform/timeline.h"

// Where the simulated timeline stands at one scan-out, after its timer and
// its song have advanced there.
struct TimelinePoint {
    std::uint32_t tick;
    SongPlace song;
    int scene;  // 0 between scenes
};

// Where a seek goes: the first scan-out at or after a tick, at which the
// song stands at a position at a row or later, at which a scene runs, or a
// scan-out of the timeline itself.
struct SeekTarget {
    enum class Kind { tick, song, scene, scanout } kind = Kind::tick;
    std::uint64_t value = 0;  // the tick, the scene or the scan-out
    SongPoint song{};
};

// WHEN as the options give it: a tick ("5000"), a time ("1:23.45", "1:23",
// at 75 ticks a second, the tick the time falls in) or a song position ("p14",
// "p14:32"). False, with why, for anything else.
bool parse_seek_target(const std::string& text, SeekTarget* target, std::string* why);
// "tick 5000", "song position 14 row 0", for messages.
std::string describe_target(const SeekTarget& target);

// The scan-outs of the timeline: the port notes each one it passes.
void seek_note_scanout(std::uint64_t scanout, const TimelinePoint& point);
bool seek_reached(const SeekTarget& target, std::uint64_t scanout, const TimelinePoint& point);

// A seek asked for: the running scene stops at the end of its frame.
void seek_request(const SeekTarget& target);
bool seek_requested();
// From the start: nothing is shown until the target.
void seek_start_at(const SeekTarget& target);
// Brings back the kept frame nearest before the target and starts the silent
// replay; what the sequence does next. Fails the run when no frame is kept.
TimelineJump seek_take(std::uint64_t* scanouts, int* scene);
// While replaying, the scan-outs are not shown.
bool seek_replaying();
// At each scan-out of a replay: true once it has come to the target.
bool seek_arrived(std::uint64_t scanout, const TimelinePoint& point);
// At the start of a scene: true when a replay to that scene ends here, so
// that its record and digest begin where a whole run's do.
bool seek_arrived_at_scene(int scene);
// At the end of a run: a target it never came to is named.
void seek_warn_if_unreached();
void seek_reset();
