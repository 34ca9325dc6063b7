// Real-mode interrupt dispatch and the I/O bus: the handlers the BIOS and DOS
// would have run, and the graphics card plugged into the machine, whose BIOS
// answers int 10h, whose registers sit on the ports and whose memory sits at
// physical addresses.

#include "platform/dos/dos_internal.h"

namespace {

VideoCard card{};

}  // namespace

void dos_install_video_card(const VideoCard& installed) { card = installed; }

bool dispatch_real_mode_interrupt(std::uint8_t vector, RealModeRegisters* regs) {
    switch (vector) {
    case 0x10:
        if (!card.int10) return false;
        card.int10(regs);
        return true;
    case 0x21: dos_int21(regs); return true;
    default: return false;
    }
}

void int86(std::uint8_t vector, RealModeRegisters* regs) {
    dispatch_real_mode_interrupt(vector, regs);
}

// An empty bus reads all ones.
std::uint8_t inp(std::uint16_t port) { return card.read_port ? card.read_port(port) : 0xFF; }

void outp(std::uint16_t port, std::uint8_t value) {
    if (card.write_port) card.write_port(port, value);
}

std::uint8_t* card_physical_memory(std::uint32_t physical, std::uint32_t size) {
    return card.physical_memory ? card.physical_memory(physical, size) : nullptr;
}
