// A display backend: what shows the scan-outs it is handed. The headless one
// shows nothing and never waits; the window shows each picture and returns
// at the display's next period, as reading the status port on a real machine
// would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/picture.h"

// The keys a window that plays as a player hands on as such.
enum class WindowKey {
    space, left, right, shift_left, shift_right, page_up, page_down, home, fullscreen, mute, help, quit
};
using WindowKeySink = void (*)(WindowKey key);
// A seek a player's window asks for, to the first scan-out at or after tick
// (the page's timeline bar does).
using WindowSeekSink = void (*)(std::uint32_t tick);

// Where a player's run stands, for a window that shows it in its own way.
struct PlayerPlace {
    std::uint32_t tick;
    int scene;  // 0 between scenes
    bool paused;
};

struct WindowSettings {
    bool fullscreen = false;
    int scale = 3;  // starting size, in multiples of 320x240
    ScaleFilter filter = ScaleFilter::sharp;
    // A player's window: its keys go here, not to the key sink; the others
    // are dropped.
    WindowKeySink player_keys = nullptr;
    // The window keeps the simulated display's 75 Hz, whatever the monitor's
    // (a player, or a run that loops, follows the simulated display).
    bool simulated_rate = false;
    // A player's window that seeks by itself (the page's timeline bar).
    WindowSeekSink player_seek = nullptr;
};

// Where a window's keys go; closing the window is the Esc key.
using KeySink = void (*)(std::uint8_t key);

class Display {
public:
    virtual ~Display() = default;
    virtual void mode_changed(bool graphics) = 0;
    // One scan-out of picture (empty in text mode).
    virtual void scanout(const MonitorPicture& picture) = 0;
    virtual std::uint32_t refresh_millihertz() = 0;
    virtual void pump_events() = 0;
    virtual bool has_window() = 0;
    virtual void close() = 0;
    // Lines of text drawn over the scaled picture from the next scan-out on,
    // never into the picture; none: no overlay.
    virtual void show_overlay(const std::vector<std::string>& lines) { (void)lines; }
    // A player's run at each picture shown.
    virtual void show_place(const PlayerPlace& place) { (void)place; }
    virtual void toggle_fullscreen() {}
};

// No window and no waiting, at the simulated display's 75 Hz.
std::unique_ptr<Display> make_headless_display();
// The window of this build (SDL2's on the desktop, the page's canvas in the
// browser); nullptr, with why, when no window can be opened here.
std::unique_ptr<Display> make_window_display(const WindowSettings& settings, KeySink keys, std::string* why);
