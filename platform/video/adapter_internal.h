// What the adapter's files share: the configuration of the card (its VBE
// answers and its mode list) and the state adapter.cpp keeps, which the
// tests' seams (adapter_testing.cpp) set afresh.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct VbeModeSpec {
    std::uint16_t number;
    std::uint16_t width, height;
    std::uint8_t bits_per_pixel;  // as the BIOS reports it: a 5:5:5 mode may say 16
    std::uint8_t red_size, red_pos, green_size, green_pos, blue_size, blue_pos;
    std::uint8_t rsvd_size, rsvd_pos;
    bool linear;  // offers a linear frame buffer
};

// What the card answers: the default is the realistic set of modes this
// machine has; tests configure other lists and every failure (no VBE,
// refused modes, failed mode information).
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

// The card as it is powered on with config: text mode, video memory cleared.
struct AdapterState {
    explicit AdapterState(AdapterConfig configured = adapter_default_config())
        : config(std::move(configured)), video_memory(std::size_t{config.total_memory_64k} << 16) {}

    AdapterConfig config;
    std::vector<std::uint8_t> video_memory;
    std::uint8_t bios_mode = 0x03;
    const VbeModeSpec* vbe_mode = nullptr;  // the VBE mode in force, if any
    std::uint32_t bytes_per_line = 0;
    std::uint8_t dac[256][3] = {};  // 6-bit red, green, blue
    int dac_write_index = 0;
    int dac_component = 0;
};
extern AdapterState g_adapter;
