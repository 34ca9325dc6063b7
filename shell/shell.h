// The demo shell, under the scenes: the display-format menu and the VBE
// services, presentation of g_frame, the tick clock and the loop every scene
// follows, and the calls into the music kit.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/image.h"
#include "platform/music/music.h"

// --- the music kit ----------------------------------------------------------
extern MusicModule* g_module;               // the loaded song, kept until shutdown
extern std::uint32_t g_play_handle;         // non-zero while the song plays
extern PlayStatus g_play_status;            // the latest poll
extern std::uint32_t g_music_pos;           // song position of the latest poll
extern std::uint32_t g_music_row;           // row of the latest poll
// Back to text mode, "MIDAS error: " and the kit's message, exit status 255.
[[noreturn]] void fatal_music_error();
void poll_play_status();

// --- the console ------------------------------------------------------------
// An error message, printed on the console as the demo prints everything, and
// written to the standard error handle as well, so that it is seen when the
// console output goes to a file or a pipe.
void print_error(const char* text);

// --- display-format menu and VBE 2.0 ----------------------------------------
enum OutputFormat : std::uint8_t {
    kFormatNone = 0,
    kFormatGrey = 8,  // mode 13h with a 64-level grey ramp
    kFormat15 = 15,
    kFormat16 = 16,
    kFormat24 = 24,
    kFormat32 = 32,
};

// What vbe_set_mode fills in.
struct DisplayRecord {
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t linear_address;
};

extern OutputFormat g_out_format;           // 0 until the menu chose
extern std::uint32_t g_screen;              // linear address of the VBE frame buffer
extern std::uint32_t g_vga_screen;          // 0xA0000, the mode-13h screen
extern std::uint8_t g_grey_table[768];      // entry i = i / 12: a colour sum to a grey index
extern std::uint8_t g_saved_video_mode;     // the BIOS mode before the graphics mode
extern std::uint32_t g_refresh_rate;        // tick rate, milli-hertz
extern std::uint8_t g_vbe_info[512];        // controller information, mode-list pointer redirected
extern std::uint16_t g_vbe_mode_list[513];  // the BIOS's mode numbers, ending in 0xFFFF
extern std::uint8_t g_mode_info[256];       // mode information of the mode asked last

void choose_display_format();
void init_vbe_output(int bits);
void init_grey_output();
int vbe_detect();                            // 0, or 1 unsupported, 2 no memory, 3 call failed
int vbe_get_mode_info(std::uint16_t mode);   // the same codes
int vbe_set_mode(int width, int height, int bits, DisplayRecord* record);  // 0, 2 mapping, 4 no mode
int vbe_set_line_length(int pixels);         // 0, or 1 refused
std::uint32_t seg_to_linear(std::uint32_t farptr);
void set_bios_mode(std::uint8_t mode);
std::uint8_t get_bios_mode();

// --- presentation ---------------------------------------------------------
void present_frame();
void present_frame_plain();  // its plain form, one pixel after another as each format's rule reads
void present_grey(const FrameBuffer* frame);
void wait_vertical_retrace();

// --- the tick clock and the scene loop ---------------------------------------
extern std::atomic<std::uint32_t> g_ticks;  // ticks since the timer was installed; timer thread
extern std::uint32_t g_last_tick;           // g_ticks at the previous catch-up
extern std::uint32_t g_elapsed_ticks;       // ticks still to apply this frame
extern std::uint8_t g_quit;                 // 1: a key was pressed, leave the demo

void tick_callback();
// Runs per_tick once for every tick counted since the previous catch-up.
void catch_up(void (*per_tick)());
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
