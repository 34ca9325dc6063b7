// Presentation: g_frame converted to the chosen format in one linear pass per
// frame, pixel i of the frame to pixel i of the screen (lines of exactly 320
// pixels). The direct-colour fields sit where VBE puts them: blue lowest.

#include <cstring>

#include "platform/dos/dos.h"
#include "shell/shell.h"

namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;

std::uint8_t blue(std::uint32_t p) { return static_cast<std::uint8_t>(p); }
std::uint8_t green(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }
std::uint8_t red(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }

// Each field is its colour byte truncated to the field's top bits: the
// accumulator (red >> 3, then << 5 | green >> 3, then << 5 | blue >> 3),
// taken straight from the pixel word with masks so that it vectorises.
std::uint16_t to_555(std::uint32_t p) {
    return static_cast<std::uint16_t>((p >> 9 & 0x7C00) | (p >> 6 & 0x03E0) | (p >> 3 & 0x001F));
}

std::uint16_t to_565(std::uint32_t p) {
    return static_cast<std::uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
}

// Converted a line at a time into a local buffer, which the compiler can
// vectorise, then copied to video memory.
template <std::uint16_t (*pack)(std::uint32_t)>
void present_words() {
    std::uint8_t* screen = linear_to_host(g_screen, kFramePixels * 2);
    if (!screen) return;
    std::uint16_t line[kFrameWidth];
    for (int y = 0; y < kFrameHeight; ++y) {
        const std::uint32_t* from = g_frame.pixels + y * kFrameWidth;
        for (int x = 0; x < kFrameWidth; ++x) line[x] = pack(from[x]);
        std::memcpy(screen + 2 * y * kFrameWidth, line, sizeof line);
    }
}

// Whole 4-byte stores, 3 bytes apart: each store's fourth byte is overwritten
// by the next pixel's blue, and the last lands one byte past the picture, in
// video memory the mapping covers.
void present_24() {
    std::uint8_t* screen = linear_to_host(g_screen, kFramePixels * 3 + 1);
    if (!screen) return;
    for (int i = 0; i < kFramePixels; ++i) std::memcpy(screen + 3 * i, &g_frame.pixels[i], 4);
}

void present_32() {
    std::uint8_t* screen = linear_to_host(g_screen, kFrameBytes);
    if (screen) std::memcpy(screen, g_frame.pixels, kFrameBytes);
}

}  // namespace

void present_frame() {
    switch (g_out_format) {
    case kFormat15: present_words<to_555>(); break;
    case kFormat16: present_words<to_565>(); break;
    case kFormat24: present_24(); break;
    case kFormat32: present_32(); break;
    case kFormatGrey: present_grey(&g_frame); break;
    default: break;
    }
}

// The colour sum 0..765 through g_grey_table is an index 0..63 of the grey ramp.
void present_grey(const FrameBuffer* frame) {
    std::uint8_t* screen = linear_to_host(g_vga_screen, kFramePixels);
    if (!screen) return;
    for (int i = 0; i < kFramePixels; ++i) {
        const std::uint32_t p = frame->pixels[i];
        screen[i] = g_grey_table[blue(p) + green(p) + red(p)];
    }
}

// Does not wait for a retrace in progress to end: called during one, it
// returns at once.
void wait_vertical_retrace() {
    while (!(inp(kInputStatus) & kVerticalRetrace)) {
    }
}
