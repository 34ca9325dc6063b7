// Real-mode interrupt dispatch: the handlers the BIOS and DOS would have run.

#include "platform/dos/dos_internal.h"
#include "platform/video/adapter.h"

bool dispatch_real_mode_interrupt(std::uint8_t vector, RealModeRegisters* regs) {
    switch (vector) {
    case 0x10: adapter_int10(regs); return true;
    case 0x21: dos_int21(regs); return true;
    default: return false;
    }
}

void int86(std::uint8_t vector, RealModeRegisters* regs) {
    dispatch_real_mode_interrupt(vector, regs);
}

std::uint8_t inp(std::uint16_t port) { return adapter_read_port(port); }

void outp(std::uint16_t port, std::uint8_t value) { adapter_write_port(port, value); }
