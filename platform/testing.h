// Settings of the platform stand-in that tests (and the port's options) make
// before the demo starts: the adapter's mode list and its faults, the DPMI
// host's faults, where keys come from, and failures of the music kit.
#pragma once

#include <cstdint>
#include <vector>

// --- the graphics adapter -------------------------------------------------
struct VbeModeSpec {
    std::uint16_t number;
    std::uint16_t width, height;
    std::uint8_t bits_per_pixel;  // as the BIOS reports it: a 5:5:5 mode may say 16
    std::uint8_t red_size, red_pos, green_size, green_pos, blue_size, blue_pos;
    std::uint8_t rsvd_size, rsvd_pos;
    bool linear;  // offers a linear frame buffer
};

struct AdapterConfig {
    bool vbe = true;                 // answers 4F00h at all
    char signature[5] = "VESA";
    std::uint16_t version = 0x0200;  // major in the high byte
    std::uint16_t total_memory_64k = 64;
    std::vector<VbeModeSpec> modes;  // in the BIOS's order
    std::vector<std::uint16_t> mode_info_fails;  // 4F01h fails for these
    std::vector<std::uint16_t> refused_modes;    // 4F02h refuses these
    bool refuse_line_length = false;             // 4F06h is not supported
    std::uint16_t min_line_pixels = 0;           // 4F06h keeps lines at least this long
};

AdapterConfig adapter_default_config();
void adapter_configure(const AdapterConfig& config);
std::uint32_t adapter_bytes_per_line();

// --- the DPMI host --------------------------------------------------------
struct DosFaults {
    bool fail_allocate = false;        // 0100h
    bool fail_real_mode_call = false;  // 0300h
    bool fail_map_physical = false;    // 0800h
};
void dos_set_faults(const DosFaults& faults);
int dos_blocks_in_use();  // conventional-memory blocks allocated and not freed
void dos_reset_memory();

// --- keys -----------------------------------------------------------------
void keyboard_use_stdin(bool enabled);  // also empties the buffer
void keyboard_type(const char* keys);   // as if typed

// --- the music kit --------------------------------------------------------
enum class MusicOperation {
    setup_dialog, init, load_module, set_timer, play_module, get_play_status,
    stop_module, free_module, remove_timer, close, count
};
// The next calls of op fail with this error code (0 = succeed again).
void music_inject_failure(MusicOperation op, int error);
void music_reset();

// Everything above back to its start: default adapter, no faults, keys only
// from keyboard_type, a fresh kit, text mode, headless display.
void platform_reset_for_tests();
