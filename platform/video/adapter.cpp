// The virtual graphics adapter: BIOS modes 3 and 13h, the VBE 2.0 services
// 4F00h, 4F01h, 4F02h, 4F03h and 4F06h over a configurable mode list, the DAC
// and the input status port, and video memory at a physical address.

#include "platform/video/adapter.h"
#include "platform/video/adapter_internal.h"

#include <algorithm>
#include <cstring>

AdapterState g_adapter;

namespace {

constexpr std::uint32_t kPhysBase = 0xE0000000;  // the linear frame buffer's physical address
constexpr std::uint32_t kVgaWindow = 0xA0000;
constexpr std::uint32_t kRomOemString = 0xC0100;  // C000:0100 in the video BIOS
constexpr std::uint32_t kRomModeList = 0xC1000;   // C000:1000
constexpr std::uint32_t kRomModeListEnd = 0xC8000;

// The state, under the names the services below use.
const AdapterConfig& config = g_adapter.config;
std::vector<std::uint8_t>& video_memory = g_adapter.video_memory;
std::uint8_t& bios_mode = g_adapter.bios_mode;
const VbeModeSpec*& vbe_mode = g_adapter.vbe_mode;
std::uint32_t& bytes_per_line = g_adapter.bytes_per_line;
std::uint8_t (&dac)[256][3] = g_adapter.dac;
int& dac_write_index = g_adapter.dac_write_index;
int& dac_component = g_adapter.dac_component;

AdapterHooks hooks{};

void mode_changed() {
    if (hooks.mode_changed) hooks.mode_changed(adapter_in_graphics_mode());
}

std::uint8_t* conventional(std::uint32_t address, std::uint32_t size) {
    return linear_to_host(address, size);
}

void put16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}
void put32(std::uint8_t* p, std::uint32_t value) {
    put16(p, value);
    put16(p + 2, value >> 16);
}
std::uint32_t seg_off(std::uint32_t linear) { return ((linear >> 4) << 16) | (linear & 0xF); }

void set_ax(RealModeRegisters* r, std::uint32_t ax) { r->eax = (r->eax & 0xFFFF0000u) | (ax & 0xFFFF); }
constexpr std::uint32_t kVbeOk = 0x004F;
constexpr std::uint32_t kVbeFailed = 0x014F;

int bytes_per_pixel(const VbeModeSpec& m) { return (m.bits_per_pixel + 7) / 8; }

const VbeModeSpec* find_mode(std::uint16_t number) {
    for (const VbeModeSpec& m : config.modes)
        if (m.number == number) return &m;
    return nullptr;
}

bool listed(const std::vector<std::uint16_t>& list, std::uint16_t number) {
    return std::find(list.begin(), list.end(), number) != list.end();
}

// A generated power-on palette: the sixteen text colours, a grey ramp, a
// 6x6x6 colour cube and black; the demo relies only on entries 0..63, which it
// sets itself.
void reset_dac() {
    std::memset(dac, 0, sizeof dac);
    for (int i = 0; i < 16; ++i) {
        const int bright = (i & 8) ? 21 : 0;
        dac[i][0] = static_cast<std::uint8_t>(((i & 4) ? 42 : 0) + bright);
        dac[i][1] = static_cast<std::uint8_t>(((i & 2) ? 42 : 0) + bright);
        dac[i][2] = static_cast<std::uint8_t>(((i & 1) ? 42 : 0) + bright);
    }
    for (int i = 16; i < 32; ++i)
        dac[i][0] = dac[i][1] = dac[i][2] = static_cast<std::uint8_t>((i - 16) * 63 / 15);
    for (int i = 0; i < 216; ++i) {
        dac[32 + i][0] = static_cast<std::uint8_t>(i % 6 * 63 / 5);
        dac[32 + i][1] = static_cast<std::uint8_t>(i / 6 % 6 * 63 / 5);
        dac[32 + i][2] = static_cast<std::uint8_t>(i / 36 * 63 / 5);
    }
}

void write_controller_info(std::uint8_t* block) {
    std::memset(block, 0, 512);
    std::memcpy(block, config.signature, 4);
    put16(block + 4, config.version);
    static const char oem[] = "retrace virtual adapter";
    std::memcpy(conventional(kRomOemString, sizeof oem), oem, sizeof oem);
    put32(block + 6, seg_off(kRomOemString));
    put32(block + 10, 0);  // capabilities: fixed 6-bit DAC
    // The mode list lives in the BIOS's ROM area, terminated by 0xFFFF.
    const std::uint32_t room = (kRomModeListEnd - kRomModeList) / 2 - 1;
    const std::uint32_t count = std::min<std::uint32_t>(room, static_cast<std::uint32_t>(config.modes.size()));
    std::uint8_t* list = conventional(kRomModeList, (count + 1) * 2);
    for (std::uint32_t i = 0; i < count; ++i) put16(list + 2 * i, config.modes[i].number);
    put16(list + 2 * count, 0xFFFF);
    put32(block + 14, seg_off(kRomModeList));
    put16(block + 18, config.total_memory_64k);
    put16(block + 20, 0x0100);  // OEM software revision
}

void write_mode_info(const VbeModeSpec& m, std::uint8_t* block) {
    std::memset(block, 0, 256);
    const bool direct = m.bits_per_pixel > 8;
    // supported, extended information, BIOS output, colour, graphics, LFB
    put16(block + 0, 0x1B | (m.linear ? 0x80 : 0));
    block[2] = 0x07;             // window A: relocatable, readable, writeable
    put16(block + 4, 64);        // window granularity, KB
    put16(block + 6, 64);        // window size, KB
    put16(block + 8, 0xA000);    // window A segment
    const std::uint32_t pitch = m.width * static_cast<std::uint32_t>(bytes_per_pixel(m));
    put16(block + 16, pitch);
    put16(block + 18, m.width);
    put16(block + 20, m.height);
    block[22] = 8;
    block[23] = 16;
    block[24] = 1;  // planes
    block[25] = m.bits_per_pixel;
    block[26] = 1;  // banks
    block[27] = direct ? 6 : 4;  // direct colour or packed pixel
    const std::uint32_t page = pitch * m.height;
    const std::uint32_t pages = page ? static_cast<std::uint32_t>(video_memory.size() / page) : 1;
    block[29] = static_cast<std::uint8_t>(std::clamp<std::uint32_t>(pages, 1, 256) - 1);
    block[30] = 1;
    if (direct) {
        block[31] = m.red_size;   block[32] = m.red_pos;
        block[33] = m.green_size; block[34] = m.green_pos;
        block[35] = m.blue_size;  block[36] = m.blue_pos;
        block[37] = m.rsvd_size;  block[38] = m.rsvd_pos;
        block[39] = m.rsvd_size ? 2 : 0;  // reserved field usable by the program
    }
    put32(block + 40, m.linear ? kPhysBase : 0);
}

// int 10h AH=00h and the VGA modes reached through VBE 4F02h: text mode 3 or
// mode 13h; bit 7 keeps video memory as it is.
void enter_standard_mode(std::uint8_t mode) {
    const bool keep_memory = mode & 0x80;
    mode &= 0x7F;
    if (mode != 0x03 && mode != 0x13) return;  // modes this BIOS does not offer
    bios_mode = mode;
    vbe_mode = nullptr;
    if (mode == 0x13) {
        bytes_per_line = 320;
        if (!keep_memory) std::memset(conventional(kVgaWindow, 0x10000), 0, 0x10000);
        reset_dac();
    }
    mode_changed();
}

void vbe_call(RealModeRegisters* r) {
    const std::uint8_t function = static_cast<std::uint8_t>(r->eax);
    std::uint8_t* es_di = linear_to_host((std::uint32_t{r->es} << 4) + (r->edi & 0xFFFF), 512);
    switch (function) {
    case 0x00:  // controller information
        if (!config.vbe) return;  // no VBE: AX comes back as it went in
        if (!es_di) { set_ax(r, kVbeFailed); return; }
        write_controller_info(es_di);
        set_ax(r, kVbeOk);
        return;
    case 0x01: {  // mode information
        if (!config.vbe) return;
        const auto number = static_cast<std::uint16_t>(r->ecx & 0x3FFF);
        const VbeModeSpec* m = find_mode(number);
        if (listed(config.mode_info_fails, number)) { set_ax(r, 0x0100); return; }
        if (!m || !es_di) { set_ax(r, kVbeFailed); return; }
        write_mode_info(*m, es_di);
        set_ax(r, kVbeOk);
        return;
    }
    case 0x02: {  // set mode: bit 14 linear frame buffer, bit 15 keep memory
        if (!config.vbe) return;
        const std::uint32_t bx = r->ebx & 0xFFFF;
        const auto number = static_cast<std::uint16_t>(bx & 0x3FFF);
        const VbeModeSpec* m = find_mode(number);
        const bool linear = bx & 0x4000;
        if (number < 0x100) {  // a BIOS mode through the VBE call
            enter_standard_mode(static_cast<std::uint8_t>(number | ((bx & 0x8000) ? 0x80 : 0)));
            set_ax(r, kVbeOk);
            return;
        }
        if (!m || listed(config.refused_modes, number) || (linear && !m->linear)) {
            set_ax(r, kVbeFailed);
            return;
        }
        vbe_mode = m;
        bios_mode = 0x13;  // what function 0Fh reports under a VBE mode here
        bytes_per_line = m->width * static_cast<std::uint32_t>(bytes_per_pixel(*m));
        if (!(bx & 0x8000)) std::fill(video_memory.begin(), video_memory.end(), 0);
        reset_dac();
        mode_changed();
        set_ax(r, kVbeOk);
        return;
    }
    case 0x03:  // current mode
        if (!config.vbe) return;
        r->ebx = (r->ebx & 0xFFFF0000u) | (vbe_mode ? vbe_mode->number | 0x4000u : bios_mode);
        set_ax(r, kVbeOk);
        return;
    case 0x06: {  // logical scan line length
        if (!config.vbe) return;
        if (config.refuse_line_length) return;  // not supported: AX comes back as it went in
        if (!vbe_mode) { set_ax(r, kVbeFailed); return; }
        const std::uint8_t bl = static_cast<std::uint8_t>(r->ebx);
        const auto bpp = static_cast<std::uint32_t>(bytes_per_pixel(*vbe_mode));
        if (bl == 0x00 || bl == 0x02) {
            std::uint32_t pixels = r->ecx & 0xFFFF;
            if (bl == 0x02) pixels /= bpp;
            pixels = std::max<std::uint32_t>({pixels, vbe_mode->width, config.min_line_pixels});
            if (pixels * bpp * vbe_mode->height > video_memory.size()) { set_ax(r, kVbeFailed); return; }
            bytes_per_line = pixels * bpp;
        } else if (bl != 0x01 && bl != 0x03) {
            set_ax(r, kVbeFailed);
            return;
        }
        r->ebx = (r->ebx & 0xFFFF0000u) | bytes_per_line;
        r->ecx = (r->ecx & 0xFFFF0000u) | (bytes_per_line / bpp);
        r->edx = (r->edx & 0xFFFF0000u) | static_cast<std::uint32_t>(video_memory.size() / bytes_per_line);
        set_ax(r, kVbeOk);
        return;
    }
    default:
        if (config.vbe) set_ax(r, kVbeFailed);
        return;
    }
}

// Widens a colour field of size bits to 8 bits by repeating its top bits, as
// a monitor shows full intensity for an all-ones field.
std::uint32_t widen(std::uint32_t value, int size) {
    if (size <= 0) return 0;
    if (size >= 8) return (value >> (size - 8)) & 0xFF;
    std::uint32_t out = 0;
    for (int shift = 8 - size; shift > -size; shift -= size)
        out |= shift >= 0 ? value << shift : value >> -shift;
    return out & 0xFF;
}

std::uint32_t dac_colour(std::uint8_t index) {
    return widen(dac[index][0], 6) << 16 | widen(dac[index][1], 6) << 8 | widen(dac[index][2], 6);
}

}  // namespace

AdapterConfig adapter_default_config() {
    AdapterConfig c;
    // A typical VBE 2.0 card of the late nineties, 4 MB: the VESA-numbered
    // modes, the 5:5:5 modes reported as 16 bits with one reserved bit, and
    // the 32-bit modes under OEM numbers.
    auto packed = [](std::uint16_t n, std::uint16_t w, std::uint16_t h) {
        return VbeModeSpec{n, w, h, 8, 0, 0, 0, 0, 0, 0, 0, 0, true};
    };
    auto rgb555 = [](std::uint16_t n, std::uint16_t w, std::uint16_t h) {
        return VbeModeSpec{n, w, h, 16, 5, 10, 5, 5, 5, 0, 1, 15, true};
    };
    auto rgb565 = [](std::uint16_t n, std::uint16_t w, std::uint16_t h) {
        return VbeModeSpec{n, w, h, 16, 5, 11, 6, 5, 5, 0, 0, 0, true};
    };
    auto rgb888 = [](std::uint16_t n, std::uint16_t w, std::uint16_t h) {
        return VbeModeSpec{n, w, h, 24, 8, 16, 8, 8, 8, 0, 0, 0, true};
    };
    auto xrgb8888 = [](std::uint16_t n, std::uint16_t w, std::uint16_t h) {
        return VbeModeSpec{n, w, h, 32, 8, 16, 8, 8, 8, 0, 8, 24, true};
    };
    c.modes = {packed(0x100, 640, 400),   packed(0x101, 640, 480),   packed(0x103, 800, 600),
               packed(0x105, 1024, 768),  rgb555(0x10D, 320, 200),   rgb565(0x10E, 320, 200),
               rgb888(0x10F, 320, 200),   rgb555(0x110, 640, 480),   rgb565(0x111, 640, 480),
               rgb888(0x112, 640, 480),   rgb555(0x113, 800, 600),   rgb565(0x114, 800, 600),
               rgb888(0x115, 800, 600),   rgb555(0x116, 1024, 768),  rgb565(0x117, 1024, 768),
               xrgb8888(0x120, 320, 200), xrgb8888(0x121, 640, 480), xrgb8888(0x122, 800, 600)};
    return c;
}

void adapter_int10(RealModeRegisters* r) {
    const std::uint8_t ah = static_cast<std::uint8_t>(r->eax >> 8);
    switch (ah) {
    case 0x00:
        enter_standard_mode(static_cast<std::uint8_t>(r->eax));
        break;
    case 0x0F:  // AL mode, AH columns, BH page
        r->eax = (r->eax & 0xFFFF0000u) | (bios_mode == 0x13 ? 40u << 8 : 80u << 8) | bios_mode;
        r->ebx &= 0xFFFF00FFu;
        break;
    case 0x4F:
        vbe_call(r);
        break;
    default:
        break;
    }
}

std::uint8_t adapter_read_port(std::uint16_t port) {
    if (port == 0x3DA)  // bit 3: vertical retrace; bit 0: display disabled
    {
        if (hooks.retrace) hooks.retrace();
        return 0x09;
    }
    return 0xFF;
}

void adapter_write_port(std::uint16_t port, std::uint8_t value) {
    if (port == 0x3C8) {
        dac_write_index = value;
        dac_component = 0;
    } else if (port == 0x3C9) {
        dac[dac_write_index][dac_component] = value & 0x3F;
        if (++dac_component == 3) {
            dac_component = 0;
            dac_write_index = (dac_write_index + 1) & 0xFF;
        }
    }
}

std::uint8_t* adapter_physical_memory(std::uint32_t physical, std::uint32_t size) {
    if (physical + std::uint64_t{size} <= 0x100000) return conventional(physical, size);
    if (physical >= kPhysBase && physical - kPhysBase + std::uint64_t{size} <= video_memory.size())
        return video_memory.data() + (physical - kPhysBase);
    return nullptr;
}

void adapter_install_hooks(const AdapterHooks& installed) { hooks = installed; }

bool adapter_in_graphics_mode() { return bios_mode == 0x13 || vbe_mode; }

std::uint8_t adapter_bios_mode() { return bios_mode; }

void adapter_visible_memory(const std::uint8_t** data, std::size_t* size) {
    *data = nullptr;
    *size = 0;
    if (vbe_mode) {
        *data = video_memory.data();
        *size = std::min<std::size_t>(std::size_t{bytes_per_line} * vbe_mode->height, video_memory.size());
    } else if (bios_mode == 0x13) {
        *data = conventional(kVgaWindow, 64000);
        *size = 64000;
    }
}

void adapter_write_visible_memory(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* visible;
    std::size_t room;
    adapter_visible_memory(&visible, &room);
    if (visible) std::memcpy(const_cast<std::uint8_t*>(visible), data, std::min(size, room));
}

namespace {

// One colour field of a pixel as a table: index (value >> shift) & mask, its
// top eight bits at most, gives the widened level already at its place.
struct FieldLevels {
    int shift;
    std::uint32_t mask;
    std::uint32_t level[256];
};

void fill_levels(FieldLevels* f, int size, int pos, int place) {
    const int kept = std::clamp(size, 0, 8);
    f->shift = pos + size - kept;
    f->mask = f->shift < 32 ? (1u << kept) - 1 : 0;  // a field beyond the pixel's bits reads 0
    for (std::uint32_t v = 0; v <= f->mask; ++v) f->level[v] = widen(v, kept) << place;
}

std::uint32_t level(const FieldLevels& f, std::uint32_t value) {
    return f.level[value >> (f.shift & 31) & f.mask];
}

// Pixels `stride` bytes apart, their first `read` bytes (at most 4) a
// little-endian value, through the three field tables.
template <int read>
void decode_row(const std::uint8_t* in, int stride, std::uint32_t* out, int count, const FieldLevels (&fields)[3]) {
    for (int x = 0; x < count; ++x, in += stride) {
        std::uint32_t value = 0;
        for (int b = 0; b < read; ++b) value |= std::uint32_t{in[b]} << (8 * b);
        out[x] = level(fields[0], value) | level(fields[1], value) | level(fields[2], value);
    }
}

}  // namespace

void adapter_monitor_picture(MonitorPicture* picture) {
    if (!adapter_in_graphics_mode()) {
        *picture = {};
        return;
    }
    const int width = vbe_mode ? vbe_mode->width : 320;
    const int height = vbe_mode ? vbe_mode->height : 200;
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(static_cast<std::size_t>(width) * height);
    const std::uint8_t* memory = vbe_mode ? video_memory.data() : conventional(kVgaWindow, 64000);
    const std::uint64_t memory_size = vbe_mode ? video_memory.size() : 0x10000;
    const int bits = vbe_mode ? vbe_mode->bits_per_pixel : 8;
    const int bytes = (bits + 7) / 8;
    std::uint32_t palette[256];
    FieldLevels fields[3];
    // Red, green and blue of eight bits each at the places the picture keeps them.
    const bool eight_bit_fields = vbe_mode && vbe_mode->red_size == 8 && vbe_mode->red_pos == 16 &&
                                  vbe_mode->green_size == 8 && vbe_mode->green_pos == 8 &&
                                  vbe_mode->blue_size == 8 && vbe_mode->blue_pos == 0;
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) palette[i] = dac_colour(static_cast<std::uint8_t>(i));
    } else {
        const VbeModeSpec& m = *vbe_mode;
        fill_levels(&fields[0], m.red_size, m.red_pos, 16);
        fill_levels(&fields[1], m.green_size, m.green_pos, 8);
        fill_levels(&fields[2], m.blue_size, m.blue_pos, 0);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint64_t line = std::uint64_t{bytes_per_line} * y;
        std::uint32_t* out = picture->pixels.data() + static_cast<std::size_t>(y) * width;
        // Pixels that do not lie wholly inside the video memory show black.
        const std::uint64_t room = line < memory_size ? (memory_size - line) / bytes : 0;
        const int shown = static_cast<int>(std::min<std::uint64_t>(room, static_cast<std::uint64_t>(width)));
        const std::uint8_t* in = memory + line;
        if (bits == 8) {
            for (int x = 0; x < shown; ++x) out[x] = palette[in[x]];
        } else if (bytes == 1) {
            decode_row<1>(in, 1, out, shown, fields);
        } else if (bytes == 2) {
            decode_row<2>(in, 2, out, shown, fields);
        } else if (bytes == 3) {
            decode_row<3>(in, 3, out, shown, fields);
        } else if (bytes == 4 && eight_bit_fields) {
            for (int x = 0; x < shown; ++x) {
                std::uint32_t value;
                std::memcpy(&value, in + 4 * x, 4);
                out[x] = value & 0x00FFFFFFu;
            }
        } else {
            decode_row<4>(in, bytes, out, shown, fields);  // a pixel wider than 32 bits keeps its low 32
        }
        std::fill(out + shown, out + width, 0u);
    }
}
