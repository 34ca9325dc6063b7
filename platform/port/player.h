// The player's keys as a headless run scripts them (--press-at): pause and
// resume, a step back or forward while paused, five seconds or a song
// position back or forward while playing, the previous or next scene, the
// start, the end of the run, or a seek to any target.
#pragma once

#include <cstdint>
#include <string>

#include "platform/port/seek.h"

enum class PlayerKey { pause, left, right, shift_left, shift_right, previous_scene, next_scene, home, quit, seek };

struct PlayerPress {
    std::uint64_t at_shown;  // the pictures shown before it
    PlayerKey key;
    SeekTarget target;       // for PlayerKey::seek
};

// "N:KEY" with KEY one of space, left, right, shift+left, shift+right,
// pageup, pagedown, home, quit, or seek=WHEN. False, with why, otherwise.
bool parse_player_press(const std::string& text, PlayerPress* press, std::string* why);

// What a key does where the run stands: whether the player is paused, and
// the timeline's scan-out shown and its point.
struct PlayerAction {
    bool toggle_pause = false;
    bool step_forward = false;
    bool seek = false;
    SeekTarget target;
    bool quit = false;
};
PlayerAction player_action(const PlayerPress& press, bool paused, std::uint64_t scanout, const TimelinePoint& point,
                           int scene_count);
