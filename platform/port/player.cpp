// The player's keys: what each asks of the seek, where the run stands.

#include "platform/port/player.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// 375 ticks, at 75 a second.
constexpr std::uint64_t kFiveSeconds = 5 * 75;  // ticks

struct KeyName {
    const char* name;
    PlayerKey key;
};
// The names --press-at accepts. A seek is not among them because it carries a target and is parsed
// before this table is searched. The usage and the error in parse_player_press spell the names out
// again, so a new key has to be added there too.
constexpr KeyName kKeyNames[] = {
    {"space", PlayerKey::pause},           {"left", PlayerKey::left},
    {"right", PlayerKey::right},           {"shift+left", PlayerKey::shift_left},
    {"shift+right", PlayerKey::shift_right}, {"pageup", PlayerKey::previous_scene},
    {"pagedown", PlayerKey::next_scene},   {"home", PlayerKey::home},
    {"quit", PlayerKey::quit},
};

// For the targets given by a single number; the song part stays empty.
SeekTarget to(SeekTarget::Kind kind, std::uint64_t value) { return {kind, value, {}}; }

const char* const kHelpLines[] = {
    "SPACE      PAUSE OR PLAY",
    "LEFT RIGHT ONE SCAN-OUT (PAUSED), 5 S",
    "SHIFT      ONE SONG POSITION",
    "PGUP PGDN  SCENE BEFORE, NEXT  ([ ])",
    "HOME       FROM THE START",
    "F  FULL SCREEN   M  MUTE",
    "? H  THIS HELP   ESC Q  QUIT",
};

// m:ss.cc at 75 ticks a second.
std::string clock_of(std::uint32_t tick) {
    // Widened to 64 bits first, as a large 32-bit tick times 100 would overflow. Tick 5000 gives
    // 6666 hundredths, the fraction dropped, which prints as 1:06.66.
    const std::uint64_t hundredths = std::uint64_t{tick} * 100 / 75;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(hundredths / 6000),
                  static_cast<unsigned long long>(hundredths / 100 % 60), static_cast<unsigned long long>(hundredths % 100));
    return text;
}

}  // namespace

// Splits at the first colon only, so the key may hold colons of its own: "40:seek=1:23.45" is the
// count 40 and the target "1:23.45". On failure why has the reason, and press may already hold the
// count.
bool parse_player_press(const std::string& text, PlayerPress* press, std::string* why) {
    const std::size_t colon = text.find(':');
    const std::string count = text.substr(0, colon);
    // Digits alone and no more than 12 of them, so std::stoull below can neither fail nor
    // overflow, which it would report by throwing.
    if (colon == std::string::npos || count.empty() || count.size() > 12 ||
        count.find_first_not_of("0123456789") != std::string::npos) {
        *why = "'" + text + "' is not N:KEY";
        return false;
    }
    press->at_shown = std::stoull(count);
    const std::string key = text.substr(colon + 1);
    // Searching back from position 0 can match only at the start, which makes this a prefix test;
    // 5 is the length of "seek=".
    if (key.rfind("seek=", 0) == 0) {
        press->key = PlayerKey::seek;
        return parse_seek_target(key.substr(5), &press->target, why);
    }
    for (const KeyName& k : kKeyNames)
        if (key == k.name) {
            press->key = k.key;
            return true;
        }
    *why = "'" + key + "' is not a player key (space, left, right, shift+left, shift+right, pageup, pagedown, "
                       "home, quit, seek=WHEN)";
    return false;
}

// Works out what a key asks for from the arguments alone and changes nothing itself; carrying out
// the action is left to the caller.
PlayerAction player_action(const PlayerPress& press, bool paused, std::uint64_t scanout, const TimelinePoint& point,
                           int scene_count) {
    PlayerAction action;
    // Holds for the cases that break out of the switch. Those that do not seek return a value of
    // their own.
    action.seek = true;
    switch (press.key) {
    case PlayerKey::pause:
        return {true, false, false, {}};
    case PlayerKey::left:
        // Both ways back stop at the start instead of wrapping below zero: paused, scan-out 1
        // stays at 1; playing, tick 1000 goes to 625 and tick 300 to 0.
        action.target = paused ? to(SeekTarget::Kind::scanout, scanout > 1 ? scanout - 1 : 1)
                               : to(SeekTarget::Kind::tick, point.tick > kFiveSeconds ? point.tick - kFiveSeconds : 0);
        break;
    case PlayerKey::right:
        // While paused this is a single step forward and not a seek, unlike the step back above.
        if (paused) return {false, true, false, {}};
        action.target = to(SeekTarget::Kind::tick, point.tick + kFiveSeconds);
        break;
    case PlayerKey::shift_left:
    case PlayerKey::shift_right: {
        const std::uint32_t position = point.song.position;
        const bool back = press.key == PlayerKey::shift_left;
        // The target is row 0 of the neighbouring position: from position 14, row 32, back goes to
        // 13 and forward to 15. Position 0 has none before it and goes to its own start.
        action.target = {SeekTarget::Kind::song, 0, {back ? (position > 0 ? position - 1 : 0) : position + 1, 0}};
        break;
    }
    case PlayerKey::previous_scene:
        // From scene 1 this goes to the start of scene 1.
        action.target = to(SeekTarget::Kind::scene, static_cast<std::uint64_t>(std::max(1, point.scene - 1)));
        break;
    case PlayerKey::next_scene:
        // In the last scene the key does nothing: an empty action comes back.
        if (point.scene >= scene_count) return {};
        action.target = to(SeekTarget::Kind::scene, static_cast<std::uint64_t>(point.scene + 1));
        break;
    case PlayerKey::home:
        action.target = to(SeekTarget::Kind::scene, 1);
        break;
    case PlayerKey::quit:
        return {false, false, false, {}, true};
    case PlayerKey::seek:
        action.target = press.target;
        break;
    }
    return action;
}

// No value for the keys that change the window, the sound or the help, which are not moves in the
// run. PlayerKey::seek never comes from here, only from a parsed press.
std::optional<PlayerKey> player_key_of(WindowKey key) {
    switch (key) {
    case WindowKey::space: return PlayerKey::pause;
    case WindowKey::left: return PlayerKey::left;
    case WindowKey::right: return PlayerKey::right;
    case WindowKey::shift_left: return PlayerKey::shift_left;
    case WindowKey::shift_right: return PlayerKey::shift_right;
    case WindowKey::page_up: return PlayerKey::previous_scene;
    case WindowKey::page_down: return PlayerKey::next_scene;
    case WindowKey::home: return PlayerKey::home;
    case WindowKey::quit: return PlayerKey::quit;
    case WindowKey::fullscreen:
    case WindowKey::mute:
    case WindowKey::help: break;
    }
    return std::nullopt;
}

std::vector<std::string> player_overlay(const OverlayState& state, const TimelineScenes& scenes) {
    std::vector<std::string> lines;
    if (state.help) lines.assign(std::begin(kHelpLines), std::end(kHelpLines));
    // Help brings the lines on the place with it, even when where is off; with both off the result
    // is empty.
    if (!state.where && !state.help) return lines;
    const TimelinePoint& p = state.point;
    std::string scene = "SCENE " + std::to_string(p.scene);
    // The bounds guard the names table: a number outside it is shown without a name.
    if (p.scene >= 1 && p.scene <= scenes.count) scene += std::string(" ") + scenes.names[p.scene - 1];
    lines.push_back(clock_of(p.tick) + (state.paused ? "  PAUSED" : "") + (state.muted ? "  MUTED" : ""));
    lines.push_back(scene);
    lines.push_back("POSITION " + std::to_string(p.song.position) + "  ROW " + std::to_string(p.song.row));
    return lines;
}
