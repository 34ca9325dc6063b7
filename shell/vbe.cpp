// The VBE 2.0 services and the BIOS mode calls, through the DOS extender:
// real-mode calls that pass memory use a block of conventional memory, which
// is freed again on every path out of the call.

#include <cstring>

#include "platform/dos/dos.h"
#include "shell/shell_internal.h"

std::uint8_t g_vbe_info[512];
std::uint16_t g_vbe_mode_list[513];
std::uint8_t g_mode_info[256];

namespace {

constexpr std::uint16_t kModeListEnd = 0xFFFF;
constexpr int kModeListRoom = 512;  // entries before the terminator
constexpr std::uint16_t kLinearFrameBuffer = 0x4000;
constexpr std::uint16_t kAttributeLinear = 0x80;

// The one DPMI real-mode call structure: zero at start, and only EAX, EBX,
// ECX, EDI and ES are written before a call, so the host supplies the stack.
RealModeRegisters rm_call{};

std::uint32_t read16(const std::uint8_t* p) { return p[0] | std::uint32_t{p[1]} << 8; }
std::uint32_t read32(const std::uint8_t* p) { return read16(p) | read16(p + 2) << 16; }
void write32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t al(const RealModeRegisters& r) { return static_cast<std::uint8_t>(r.eax); }
std::uint8_t ah(const RealModeRegisters& r) { return static_cast<std::uint8_t>(r.eax >> 8); }

bool call_video_bios() { return dpmi_simulate_real_mode_interrupt(0x10, 0, &rm_call); }

// Copies the BIOS's mode list up to and including its terminator. A longer
// list than the area holds keeps its first 512 modes; an entry outside mapped
// memory ends the list there.
void copy_mode_list(std::uint32_t list) {
    int n = 0;
    for (; n < kModeListRoom; ++n) {
        const std::uint8_t* entry = linear_to_host(list + 2 * static_cast<std::uint32_t>(n), 2);
        if (!entry) break;
        const auto mode = static_cast<std::uint16_t>(read16(entry));
        if (mode == kModeListEnd) break;
        g_vbe_mode_list[n] = mode;
    }
    g_vbe_mode_list[n] = kModeListEnd;
}

int bytes_per_pixel(int bits) { return (bits + 7) / 8; }

// The line length the BIOS keeps, in bytes (4F06h, BL = 01h); the mode's own
// figure when the BIOS will not say.
std::uint32_t kept_line_bytes() {
    rm_call.eax = 0x4F06;
    rm_call.ebx = 0x01;
    if (call_video_bios() && al(rm_call) == 0x4F && ah(rm_call) == 0) return rm_call.ebx & 0xFFFF;
    return read16(g_mode_info + 16);
}

}  // namespace

std::uint32_t seg_to_linear(std::uint32_t farptr) { return (farptr >> 16) * 16 + (farptr & 0xFFFF); }

void set_bios_mode(std::uint8_t mode) {
    RealModeRegisters regs{};
    regs.eax = mode;  // AH = 00h
    int86(0x10, &regs);
}

std::uint8_t get_bios_mode() {
    RealModeRegisters regs{};
    regs.eax = 0x0F00;
    int86(0x10, &regs);
    return al(regs);
}

int vbe_detect() {
    std::uint16_t segment, selector;
    if (!dpmi_allocate_dos_memory(32, &segment, &selector)) return 2;
    rm_call.eax = 0x4F00;
    rm_call.es = segment;
    rm_call.edi = 0;
    int result = 0;
    const std::uint8_t* block = linear_to_host(std::uint32_t{segment} * 16, sizeof g_vbe_info);
    if (!call_video_bios()) {
        result = 3;
    } else if (al(rm_call) != 0x4F || std::memcmp(block, "VESA", 4) != 0) {
        result = 1;  // AH is not examined
    } else {
        std::memcpy(g_vbe_info, block, sizeof g_vbe_info);
        copy_mode_list(seg_to_linear(read32(block + 14)));
        write32(g_vbe_info + 14, linear_address_of(g_vbe_mode_list, sizeof g_vbe_mode_list));
    }
    dpmi_free_dos_memory(selector);
    return result;
}

int vbe_get_mode_info(std::uint16_t mode) {
    std::uint16_t segment, selector;
    if (!dpmi_allocate_dos_memory(16, &segment, &selector)) return 2;
    rm_call.eax = 0x4F01;
    rm_call.ecx = mode;
    rm_call.ebx = 0;
    rm_call.es = segment;
    rm_call.edi = 0;
    int result = 0;
    if (!call_video_bios()) {
        result = 3;
    } else if (al(rm_call) != 0x4F) {
        result = 1;
    } else {
        std::memcpy(g_mode_info, linear_to_host(std::uint32_t{segment} * 16, sizeof g_mode_info),
                    sizeof g_mode_info);
        // A 5:5:5 mode that calls itself 16 bits shows it by its one reserved bit.
        if (g_mode_info[25] == 16 && g_mode_info[37] == 1) g_mode_info[25] = 15;
    }
    dpmi_free_dos_memory(selector);
    return result;
}

int vbe_set_mode(int width, int height, int bits, DisplayRecord* record) {
    record->width = static_cast<std::uint16_t>(width);
    record->height = static_cast<std::uint16_t>(height);
    std::uint16_t mode = kModeListEnd;
    for (const std::uint16_t* entry = g_vbe_mode_list; *entry != kModeListEnd; ++entry) {
        if (vbe_get_mode_info(*entry) != 0) continue;
        if (static_cast<int>(read16(g_mode_info + 18)) != width ||
            static_cast<int>(read16(g_mode_info + 20)) != height || g_mode_info[25] != bits)
            continue;
        // Presentation writes one linear run: a mode without a linear frame
        // buffer above the VGA window cannot show it.
        if (!(read16(g_mode_info) & kAttributeLinear) || read32(g_mode_info + 40) < 0x100000) continue;
        mode = *entry;
        break;
    }
    if (mode == kModeListEnd) return 4;

    rm_call.eax = 0x4F02;
    rm_call.ebx = mode | kLinearFrameBuffer;
    if (!call_video_bios() || ah(rm_call) != 0) return 4;

    const std::uint32_t memory = read16(g_vbe_info + 18) * 65536u;
    std::uint32_t linear;
    if (!dpmi_map_physical_address(read32(g_mode_info + 40), memory, &linear)) return 2;
    record->linear_address = linear;

    vbe_set_line_length(width);
    // Presentation assumes lines of exactly width pixels; a BIOS that keeps
    // longer lines would shear the picture, so such a mode is not used.
    if (kept_line_bytes() != static_cast<std::uint32_t>(width * bytes_per_pixel(bits))) return 4;
    return 0;
}

int vbe_set_line_length(int pixels) {
    rm_call.eax = 0x4F06;
    rm_call.ebx = 0x00;
    rm_call.ecx = static_cast<std::uint32_t>(pixels);
    if (!call_video_bios() || al(rm_call) != 0x4F) return 1;
    return 0;
}
