// The seek machine. The history holds one small point per scan-out of the
// timeline (a few hundred kilobytes for the whole demo); the kept frames hold
// the state; between them the replay runs the demo itself, at full speed and
// unseen.

#include "platform/port/seek.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/port/kept_frames.h"

namespace {

constexpr std::uint32_t kTicksPerSecond = 75;  // the simulated display's, and the timer's with it

// A seek leaves these points in place and a replay writes over them, so a later seek can find a
// target ahead of the frame it lands in, provided the run once passed it.
std::vector<TimelinePoint> history;  // [s - 1] is scan-out s
std::optional<SeekTarget> requested;
// Set by seek_take or seek_start_at and emptied on arrival; while it holds a value the run is
// replaying.
std::optional<SeekTarget> replay_to;

bool read_number(const std::string& text, std::uint64_t* value) {
    // Nine digits at most keep std::stoull from overflowing, and the digit check refuses the signs
    // and leading spaces it would accept.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::stoull(text);
    return true;
}

// "m:ss" or "m:ss.cc", in ticks.
bool read_time(const std::string& text, std::uint64_t* tick) {
    const std::size_t colon = text.find(':');
    const std::size_t dot = text.find('.', colon);
    // Hundredths stay 0 without a dot. The product is divided last and rounds down: 1:23.45 is
    // 8345 hundredths, times 75 / 100 gives tick 6258.
    std::uint64_t minutes, seconds, hundredths = 0;
    if (!read_number(text.substr(0, colon), &minutes)) return false;
    const std::string ss = text.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
    if (ss.size() != 2 || !read_number(ss, &seconds) || seconds > 59) return false;
    if (dot != std::string::npos) {
        const std::string cc = text.substr(dot + 1);
        if (cc.size() != 2 || !read_number(cc, &hundredths)) return false;
    }
    *tick = ((minutes * 60 + seconds) * 100 + hundredths) * kTicksPerSecond / 100;
    return true;
}

}  // namespace

bool parse_seek_target(const std::string& text, SeekTarget* target, std::string* why) {
    std::uint64_t a = 0, b = 0;
    // A leading p settles the form: a bad song position fails here and is not tried as a time or a
    // tick.
    if (!text.empty() && text[0] == 'p') {
        const std::size_t colon = text.find(':');
        const bool row = colon != std::string::npos;
        // For "p14:32" the colon is at 3, so two characters after the p are read; without a colon
        // b stays 0, the first row.
        if (read_number(text.substr(1, row ? colon - 1 : std::string::npos), &a) &&
            (!row || read_number(text.substr(colon + 1), &b)) && a < 256 && b < 256) {
            *target = {SeekTarget::Kind::song, 0, {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)}};
            return true;
        }
    } else if (text.find(':') != std::string::npos ? read_time(text, &a) : read_number(text, &a)) {
        *target = {SeekTarget::Kind::tick, a, {}};
        return true;
    }
    *why = "'" + text + "' is not a tick (5000), a time (1:23.45) or a song position (p14 or p14:32)";
    return false;
}

std::string describe_target(const SeekTarget& target) {
    switch (target.kind) {
    case SeekTarget::Kind::tick: return "tick " + std::to_string(target.value);
    case SeekTarget::Kind::song:
        return "song position " + std::to_string(target.song.position) + " row " + std::to_string(target.song.row);
    case SeekTarget::Kind::scene: return "scene " + std::to_string(target.value);
    case SeekTarget::Kind::scanout: return "scan-out " + std::to_string(target.value);
    }
    return {};
}

void seek_note_scanout(std::uint64_t scanout, const TimelinePoint& point) {
    // Scan-outs count from 1; 0 would wrap to a huge index.
    if (scanout == 0) return;
    const auto index = static_cast<std::size_t>(scanout - 1);
    // Scan-outs skipped over get zeroed points, whose scene 0 keeps seek_take from choosing them.
    if (history.size() <= index) history.resize(index + 1);
    history[index] = point;
}

bool seek_reached(const SeekTarget& target, std::uint64_t scanout, const TimelinePoint& point) {
    switch (target.kind) {
    case SeekTarget::Kind::tick: return point.tick >= target.value;
    case SeekTarget::Kind::song:
        // The position must match exactly, so a song already past it does not count, while a later
        // row within it does.
        return point.song.position == target.song.position && point.song.row >= target.song.row;
    case SeekTarget::Kind::scene: return point.scene == static_cast<int>(target.value);
    case SeekTarget::Kind::scanout: return scanout >= target.value;
    }
    return false;
}

void seek_request(const SeekTarget& target) { requested = target; }

bool seek_requested() { return requested.has_value(); }

void seek_start_at(const SeekTarget& target) { replay_to = target; }

// Call only when seek_requested() is true, since the request is read unchecked.
TimelineJump seek_take(std::uint64_t* scanouts, int* scene) {
    const SeekTarget target = *requested;
    requested.reset();
    // The first scan-out of the timeline known to reach the target; a target
    // not passed yet is replayed to from the latest frame kept.
    std::uint64_t first = 0;
    // Stops at the earliest match, and skips points between scenes just as seek_arrived does, so
    // search and replay agree on the scan-out.
    for (std::size_t i = 0; i < history.size() && !first; ++i)
        if (history[i].scene != 0 && seek_reached(target, i + 1, history[i])) first = i + 1;
    // The frame must lie before the target so that the replay still passes it: for scan-out 500,
    // one at 499 or earlier.
    const KeptFrame* frame = kept_frames_at_or_before(first ? first - 1 : UINT64_MAX);
    if (!frame || !kept_frames_bring_back(*frame)) {
        std::fprintf(stderr, "retrace: cannot seek to %s: no frame kept before it\n", describe_target(target).c_str());
        std::exit(1);
    }
    *scanouts = frame->scanouts;
    *scene = frame->at_retrace ? frame->scene : 0;
    replay_to = target;
    // The jump names the scene even for a frame kept at its set-up, where *scene is 0 because the
    // scene has yet to start.
    return {frame->scene, frame->at_retrace};
}

bool seek_replaying() { return replay_to.has_value(); }

// Call only while replaying. Arrival empties the target, so it is reported once.
bool seek_arrived(std::uint64_t scanout, const TimelinePoint& point) {
    if (point.scene == 0 || !seek_reached(*replay_to, scanout, point)) return false;
    replay_to.reset();
    return true;
}

bool seek_arrived_at_scene(int scene) {
    // Unlike seek_arrived, this may be asked with no replay under way.
    if (!replay_to || replay_to->kind != SeekTarget::Kind::scene || replay_to->value != static_cast<std::uint64_t>(scene))
        return false;
    replay_to.reset();
    return true;
}

void seek_warn_if_unreached() {
    if (replay_to)
        std::fprintf(stderr, "retrace: warning: the run ended before it came to %s\n", describe_target(*replay_to).c_str());
}

void seek_reset() {
    history.clear();
    requested.reset();
    replay_to.reset();
    // Kept frames are found by scan-out number, so they go together with the history they are
    // matched against.
    kept_frames_clear();
}
