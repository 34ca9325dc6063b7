// What a 32-bit DOS extender offered the demo: a flat 32-bit linear address
// space with conventional memory mapped one to one, the DPMI services it used,
// real-mode interrupts (int 10h video BIOS, int 21h DOS) and port I/O.
#pragma once

#include <cstdint>

// The 50-byte register image of a DPMI real-mode call; also the register set
// of int86. Only the low 16 or 8 bits of a register matter where the service
// says so (AX, AL, BX, ...).
struct RealModeRegisters {
    std::uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    std::uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};

// --- linear address space -------------------------------------------------
// 0x00000-0xFFFFF is conventional memory (the mode-13h screen at 0xA0000).

// The host pointer for [address, address + size), or nullptr when any part of
// that range is not mapped.
std::uint8_t* linear_to_host(std::uint32_t address, std::uint32_t size);

// The linear address of the program's own data at p (size bytes), as a flat
// model extender maps it.
std::uint32_t linear_address_of(const void* p, std::uint32_t size);

// --- DPMI (int 31h); false where the host returns with the carry flag set ----
bool dpmi_allocate_dos_memory(std::uint16_t paragraphs, std::uint16_t* segment,
                              std::uint16_t* selector);                   // 0100h
bool dpmi_free_dos_memory(std::uint16_t selector);                        // 0101h
bool dpmi_simulate_real_mode_interrupt(std::uint8_t vector, std::uint16_t stack_words,
                                       RealModeRegisters* regs);          // 0300h
bool dpmi_map_physical_address(std::uint32_t physical, std::uint32_t size,
                               std::uint32_t* linear);                    // 0800h

// A software interrupt from protected mode, reflected to its real-mode handler.
// int 10h: AH=00h set mode, AH=0Fh get mode, AX=4F00h..4F06h VBE.
// int 21h: AH=07h key without echo (AL), AH=0Bh input status (AL=FFh waiting),
// AH=40h write CX bytes at EDX (a flat address) to handle BX (1 standard
// output, 2 standard error).
void int86(std::uint8_t vector, RealModeRegisters* regs);

// --- ports: 0x3C8 DAC write index, 0x3C9 DAC data, 0x3DA input status ------
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
