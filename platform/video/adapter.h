// The virtual graphics adapter behind int 10h and the VGA ports: text mode 3,
// VGA mode 13h with its DAC, VBE 2.0 modes with a linear frame buffer, and the
// video memory a monitor scans out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/picture.h"

void adapter_int10(RealModeRegisters* regs);
std::uint8_t adapter_read_port(std::uint16_t port);
void adapter_write_port(std::uint16_t port, std::uint8_t value);

// Host memory behind [physical, physical + size): video memory at its
// physical base, or conventional memory below 1 MiB; nullptr otherwise.
std::uint8_t* adapter_physical_memory(std::uint32_t physical, std::uint32_t size);

bool adapter_in_graphics_mode();
// The video memory the monitor scans out in the current graphics mode (lines
// of the mode's length, top to bottom); size 0 in text mode.
void adapter_visible_memory(const std::uint8_t** data, std::size_t* size);
// Writes the visible memory back, as a seek brings a kept frame back.
void adapter_write_visible_memory(const std::uint8_t* data, std::size_t size);
std::uint8_t adapter_bios_mode();

// What a monitor shows of the current graphics mode: width x height pixels,
// each 0x00RRGGBB with every colour field widened to 8 bits. Empty in text mode.
void adapter_monitor_picture(MonitorPicture* picture);

// What the port hears from the adapter: a switch of mode, and each read of
// the input status port, which finds a retrace and is one scan-out.
struct AdapterHooks {
    void (*mode_changed)(bool graphics);
    void (*retrace)();
};
void adapter_install_hooks(const AdapterHooks& hooks);
