// The demo shell, under the scenes, as the scenes and the demo call it: the
// display-format menu, presentation of g_frame, the tick clock and the loop
// every scene follows, and the calls into the music kit. What the shell's own
// files share (the VBE services, the screens, the catch-up) is in
// shell/shell_internal.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/image.h"
#include "platform/music/music.h"

// --- the music kit ----------------------------------------------------------
extern MusicModule* g_module;               // the loaded song, kept until shutdown
extern std::uint32_t g_play_handle;         // non-zero while the song plays
extern std::uint32_t g_music_pos;           // song position of the latest poll
extern std::uint32_t g_music_row;           // row of the latest poll
// Back to text mode, "MIDAS error: " and the kit's message, exit status 255.
[[noreturn]] void fatal_music_error();

// --- display-format menu ------------------------------------------------------
enum OutputFormat : std::uint8_t {
    kFormatNone = 0,
    kFormatGrey = 8,  // mode 13h with a 64-level grey ramp
    kFormat15 = 15,
    kFormat16 = 16,
    kFormat24 = 24,
    kFormat32 = 32,
};

extern OutputFormat g_out_format;           // 0 until the menu chose
extern std::uint8_t g_saved_video_mode;     // the BIOS mode before the graphics mode
extern std::uint32_t g_refresh_rate;        // tick rate, milli-hertz

// The menu on the console, then the chosen format's graphics mode: VBE 2.0
// with a linear frame buffer, or mode 13h with the grey ramp.
void choose_display_format();
void set_bios_mode(std::uint8_t mode);

// --- presentation ---------------------------------------------------------
// g_frame on the screen in the chosen format.
void present_frame();

// --- the tick clock and the scene loop ---------------------------------------
extern std::atomic<std::uint32_t> g_ticks;  // ticks since the timer was installed; timer thread
extern std::uint8_t g_quit;                 // 1: a key was pressed, leave the demo

void tick_callback();
// Scenes 1 to 3 start their animation from now; the others count their set-up.
void restart_tick_clock();

// A scene's own parts of the loop: the end test (made before the poll, so it
// sees the previous frame's position), the drawing, the per-tick update, and
// for scene 1 a second presentation after the catch-up.
struct SceneSteps {
    bool (*ended)();           // null: the scene ends when the song reaches its end position
    void (*draw)();
    void (*per_tick)();
    void (*after_catch_up)();  // null for all scenes but the first
};
// Where a loop begins: at its top, or at the wait for the retrace of a frame
// already drawn, whose state the platform has just brought back.
enum class LoopEntry { top, retrace };
// Frames until the scene's end test holds (without one: until the song
// stands at end_position), until a key, which sets g_quit, or until
// leave_early says so at the end of a frame.
void run_scene_loop(const SceneSteps& scene, std::uint32_t end_position, LoopEntry entry, bool (*leave_early)());
