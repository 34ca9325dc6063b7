// The player's keys: what each asks of the seek, where the run stands.

#include "platform/port/player.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kFiveSeconds = 5 * 75;  // ticks

struct KeyName {
    const char* name;
    PlayerKey key;
};
constexpr KeyName kKeyNames[] = {
    {"space", PlayerKey::pause},           {"left", PlayerKey::left},
    {"right", PlayerKey::right},           {"shift+left", PlayerKey::shift_left},
    {"shift+right", PlayerKey::shift_right}, {"pageup", PlayerKey::previous_scene},
    {"pagedown", PlayerKey::next_scene},   {"home", PlayerKey::home},
    {"quit", PlayerKey::quit},
};

SeekTarget to(SeekTarget::Kind kind, std::uint64_t value) { return {kind, value, {}}; }

}  // namespace

bool parse_player_press(const std::string& text, PlayerPress* press, std::string* why) {
    const std::size_t colon = text.find(':');
    const std::string count = text.substr(0, colon);
    if (colon == std::string::npos || count.empty() || count.size() > 12 ||
        count.find_first_not_of("0123456789") != std::string::npos) {
        *why = "'" + text + "' is not N:KEY";
        return false;
    }
    press->at_shown = std::stoull(count);
    const std::string key = text.substr(colon + 1);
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

PlayerAction player_action(const PlayerPress& press, bool paused, std::uint64_t scanout, const TimelinePoint& point,
                           int scene_count) {
    PlayerAction action;
    action.seek = true;
    switch (press.key) {
    case PlayerKey::pause:
        return {true, false, false, {}};
    case PlayerKey::left:
        action.target = paused ? to(SeekTarget::Kind::scanout, scanout > 1 ? scanout - 1 : 1)
                               : to(SeekTarget::Kind::tick, point.tick > kFiveSeconds ? point.tick - kFiveSeconds : 0);
        break;
    case PlayerKey::right:
        if (paused) return {false, true, false, {}};
        action.target = to(SeekTarget::Kind::tick, point.tick + kFiveSeconds);
        break;
    case PlayerKey::shift_left:
    case PlayerKey::shift_right: {
        const std::uint32_t position = point.song.position;
        const bool back = press.key == PlayerKey::shift_left;
        action.target = {SeekTarget::Kind::song, 0, {back ? (position > 0 ? position - 1 : 0) : position + 1, 0}};
        break;
    }
    case PlayerKey::previous_scene:
        action.target = to(SeekTarget::Kind::scene, static_cast<std::uint64_t>(std::max(1, point.scene - 1)));
        break;
    case PlayerKey::next_scene:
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
