// The adapter's configuration, which tests set: the default lists the
// realistic set of modes this machine has; tests configure other lists and
// inject every failure (no VBE, refused modes, failed mode information), and
// read back the line length 4F06h set. Only tests include this, and
// adapter.cpp, which defines it.
#pragma once

#include <cstdint>
#include <vector>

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
