// What the files of the machine share: the real-mode handlers and the
// card's memory behind DPMI 0800h.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Runs the real-mode handler of vector; false if nothing handles it.
bool dispatch_real_mode_interrupt(std::uint8_t vector, RealModeRegisters* regs);

// int 21h, the DOS services the demo uses (keys).
void dos_int21(RealModeRegisters* regs);

// What DPMI 0800h maps: the card's memory behind [physical, physical + size).
std::uint8_t* card_physical_memory(std::uint32_t physical, std::uint32_t size);
