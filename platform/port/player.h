// The player's keys, from its window or as a run scripts them (--press-at):
// pause and resume, a step back or forward while paused, five seconds or a
// song position back or forward while playing, the previous or next scene,
// the start, the end of the run, or a seek to any target; and the lines the
// window's overlay shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/display.h"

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

// What a key of the player's window asks of the player, if anything
// (full screen, mute and help are the window's own).
std::optional<PlayerKey> player_key_of(WindowKey key);

// The lines of the window's overlay: where the run is, while paused or for a
// while after a key, and the keys while help is asked for.
struct OverlayState {
    TimelinePoint point;
    bool where = false;
    bool paused = false, muted = false, help = false;
};
std::vector<std::string> player_overlay(const OverlayState& state, const TimelineScenes& scenes);

