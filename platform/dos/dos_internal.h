// What the files of the machine share: the real-mode handlers, the card's
// memory behind DPMI 0800h, and the state of the memory services and of the
// keyboard, which their files own and the tests' seams (dos_testing.cpp) set
// and put back to its start.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/dos/dos.h"

// Runs the real-mode handler of vector; false if nothing handles it.
bool dispatch_real_mode_interrupt(std::uint8_t vector, RealModeRegisters* regs);

// int 21h, the DOS services the demo uses (keys).
void dos_int21(RealModeRegisters* regs);

// What DPMI 0800h maps: the card's memory behind [physical, physical + size).
std::uint8_t* card_physical_memory(std::uint32_t physical, std::uint32_t size);

// The DPMI host's faults: a service that fails answers with the carry set.
struct DosFaults {
    bool fail_allocate = false;        // 0100h
    bool fail_real_mode_call = false;  // 0300h
    bool fail_map_physical = false;    // 0800h
};

constexpr std::uint32_t kConventionalSize = 0x100000;

// Host memory that appears at a linear address.
struct LinearRegion {
    std::uint32_t linear;
    std::uint32_t size;
    std::uint8_t* host;
};

// A conventional-memory block handed out by DPMI 0100h.
struct DosBlock {
    std::uint16_t segment;
    std::uint16_t paragraphs;
};

// The memory services' state (memory.cpp).
struct ExtenderMemory {
    alignas(64) std::uint8_t conventional[kConventionalSize];  // linear 0 up, one to one
    std::vector<LinearRegion> program_regions;  // the program's own data
    std::vector<LinearRegion> mappings;         // DPMI 0800h's physical mappings
    std::vector<DosBlock> dos_blocks;           // sorted by segment
    DosFaults faults;
};
extern ExtenderMemory g_extender_memory;

// The keyboard's state (keyboard.cpp).
struct KeyboardState {
    std::deque<std::uint8_t> buffer;
    std::deque<std::uint8_t> prompt_answers;  // for the DOS key reads, ahead of the buffer
    bool stdin_enabled = true;
    bool stdin_ended = false;  // end of input is remembered: it is no key
};
extern KeyboardState g_keyboard;
