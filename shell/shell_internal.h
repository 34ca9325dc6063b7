// What the shell's files share among themselves, and what the tests reach:
// the poll of the kit, the console's error line, the VBE 2.0 services and the
// screens they set up, the plain forms of the presentation and the tick
// clock's catch-up. Scenes and the demo use shell/shell.h alone.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "platform/music/music.h"
#include "shell/shell.h"

// --- the music kit ----------------------------------------------------------
extern PlayStatus g_play_status;  // the latest poll
// g_play_status, g_music_pos and g_music_row from the kit; a failed poll is fatal.
void poll_play_status();

// --- the console ------------------------------------------------------------
// An error message, printed on the console as the demo prints everything, and
// written to the standard error handle as well, so that it is seen when the
// console output goes to a file or a pipe.
void print_error(const char* text);

// --- the display formats and VBE 2.0 ------------------------------------------
// What vbe_set_mode fills in.
struct DisplayRecord {
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t linear_address;
};

extern std::uint32_t g_screen;              // linear address of the VBE frame buffer
extern std::uint32_t g_vga_screen;          // 0xA0000, the mode-13h screen
extern std::uint8_t g_grey_table[768];      // entry i = i / 12: a colour sum to a grey index
extern std::uint8_t g_vbe_info[512];        // controller information, mode-list pointer redirected
extern std::uint16_t g_vbe_mode_list[513];  // the BIOS's mode numbers, ending in 0xFFFF
extern std::uint8_t g_mode_info[256];       // mode information of the mode asked last

void init_vbe_output(int bits);
void init_grey_output();
int vbe_detect();                            // 0, or 1 unsupported, 2 no memory, 3 call failed
int vbe_get_mode_info(std::uint16_t mode);   // the same codes
int vbe_set_mode(int width, int height, int bits, DisplayRecord* record);  // 0, 2 mapping, 4 no mode
int vbe_set_line_length(int pixels);         // 0, or 1 refused
std::uint32_t seg_to_linear(std::uint32_t farptr);
std::uint8_t get_bios_mode();

// --- presentation ---------------------------------------------------------
// The plain forms of present_frame, one pixel after another as each format's
// rule reads; a build with RETRACE_PLAIN presents by them, and the tests hold
// the fast twins to them. 32 bits per pixel is a copy and has one form.
// Each pixel as a 15- or 16-bit word: its colour bytes truncated to the
// fields' top bits, red highest, blue lowest.
std::uint16_t to_555_plain(std::uint32_t p);
std::uint16_t to_565_plain(std::uint32_t p);
// g_frame at g_screen, each pixel one word by to_word.
void present_words_plain(std::uint16_t (*to_word)(std::uint32_t p));
// g_frame at g_screen, each pixel's 4 bytes stored at 3i: the last pixel's
// fourth byte lands one past the picture.
void present_24_plain();
// frame at g_vga_screen, each pixel g_grey_table[blue + green + red].
void present_grey_plain(const FrameBuffer* frame);

// Returns once the retrace port shows a retrace (at once during one).
void wait_vertical_retrace();

// --- the tick clock -----------------------------------------------------------
extern std::uint32_t g_last_tick;     // g_ticks at the previous catch-up
extern std::uint32_t g_elapsed_ticks; // ticks still to apply this frame

// Runs per_tick once for every tick counted since the previous catch-up.
void catch_up(void (*per_tick)());
