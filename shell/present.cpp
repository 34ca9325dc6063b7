// Presentation: g_frame converted to the chosen format in one linear pass per
// frame, pixel i of the frame to pixel i of the screen (lines of exactly 320
// pixels). The direct-colour fields sit where VBE puts them: blue lowest.
//
// Each conversion is written twice: its plain form, one pixel after another
// as the rule reads, and its fast twin, a line at a time in a form the
// compiler vectorises. A build with RETRACE_PLAIN presents by the plain forms.

#include <cstring>

#include "simd/cpu_clones.h"
#include "platform/dos/dos.h"
#include "shell/shell_internal.h"

namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;

std::uint8_t blue(std::uint32_t p) { return static_cast<std::uint8_t>(p); }
std::uint8_t green(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }
std::uint8_t red(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }

}  // namespace

// ---- the plain forms -----------------------------------------------------------

// Each field is its colour byte truncated to the field's top bits, brought
// into an accumulator shifted left by 5 (by 6 for green at 16 bits): red,
// then green, then blue.
std::uint16_t to_555_plain(std::uint32_t p) {
    unsigned word = red(p) >> 3;
    word = word << 5 | green(p) >> 3;
    return static_cast<std::uint16_t>(word << 5 | blue(p) >> 3);
}

std::uint16_t to_565_plain(std::uint32_t p) {
    unsigned word = red(p) >> 3;
    word = word << 6 | green(p) >> 2;
    return static_cast<std::uint16_t>(word << 5 | blue(p) >> 3);
}

void present_words_plain(std::uint16_t (*to_word)(std::uint32_t)) {
    std::uint8_t* screen = linear_to_host(g_screen, kFramePixels * 2);
    if (!screen) return;
    for (int i = 0; i < kFramePixels; ++i) {
        const std::uint16_t word = to_word(g_frame.pixels[i]);
        std::memcpy(screen + 2 * i, &word, sizeof word);
    }
}

// Each pixel's 4 bytes in one store at 3i: the next pixel's blue overwrites
// the fourth, and the last pixel's lands one past the picture.
void present_24_plain() {
    std::uint8_t* screen = linear_to_host(g_screen, kFramePixels * 3 + 1);
    if (!screen) return;
    for (int i = 0; i < kFramePixels; ++i) std::memcpy(screen + 3 * i, &g_frame.pixels[i], 4);
}

void present_grey_plain(const FrameBuffer* frame) {
    std::uint8_t* screen = linear_to_host(g_vga_screen, kFramePixels);
    if (!screen) return;
    for (int i = 0; i < kFramePixels; ++i) {
        const std::uint32_t p = frame->pixels[i];
        screen[i] = g_grey_table[blue(p) + green(p) + red(p)];
    }
}

// ---- the fast forms ------------------------------------------------------------

namespace {

// Fast twins of to_555_plain and to_565_plain: the accumulator's fields taken
// straight from the pixel word with masks, so that the lines vectorise.
std::uint16_t to_555_fast(std::uint32_t p) {
    return static_cast<std::uint16_t>((p >> 9 & 0x7C00) | (p >> 6 & 0x03E0) | (p >> 3 & 0x001F));
}

std::uint16_t to_565_fast(std::uint32_t p) {
    return static_cast<std::uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
}

// The conversions run a line at a time, each line's loop built for AVX2 and
// for the baseline.
RETRACE_CPU_CLONES void line_to_555(const std::uint32_t* __restrict from, std::uint16_t* __restrict to) {
    for (int x = 0; x < kFrameWidth; ++x) to[x] = to_555_fast(from[x]);
}

RETRACE_CPU_CLONES void line_to_565(const std::uint32_t* __restrict from, std::uint16_t* __restrict to) {
    for (int x = 0; x < kFrameWidth; ++x) to[x] = to_565_fast(from[x]);
}

// Fast twin of present_24_plain's stores, a line at a time: four pixels make
// three words, what whole 4-byte stores 3 bytes apart leave.
RETRACE_CPU_CLONES void line_to_888(const std::uint32_t* __restrict from, std::uint32_t* __restrict to) {
    for (int x = 0; x < kFrameWidth / 4; ++x) {
        const std::uint32_t p0 = from[4 * x], p1 = from[4 * x + 1], p2 = from[4 * x + 2], p3 = from[4 * x + 3];
        to[3 * x] = (p0 & 0xFFFFFF) | p1 << 24;
        to[3 * x + 1] = (p1 >> 8 & 0xFFFF) | p2 << 16;
        to[3 * x + 2] = (p2 >> 16 & 0xFF) | p3 << 8;
    }
}
static_assert(kFrameWidth % 4 == 0);

// Video memory is 2-byte aligned at g_screen and holds no C++ objects, so
// the words are written in place.
void present_words_fast(void (*convert)(const std::uint32_t*, std::uint16_t*)) {
    auto* screen = reinterpret_cast<std::uint16_t*>(linear_to_host(g_screen, kFramePixels * 2));
    if (!screen) return;
    for (int y = 0; y < kFrameHeight; ++y) convert(g_frame.pixels + y * kFrameWidth, screen + y * kFrameWidth);
}

// The last pixel's store writes its fourth byte one past the picture, into
// video memory the mapping covers.
void present_24_fast() {
    std::uint8_t* screen = linear_to_host(g_screen, kFramePixels * 3 + 1);
    if (!screen) return;
    auto* words = reinterpret_cast<std::uint32_t*>(screen);  // each line starts 4-byte aligned
    for (int y = 0; y < kFrameHeight; ++y)
        line_to_888(g_frame.pixels + y * kFrameWidth, words + y * kFrameWidth * 3 / 4);
    screen[kFramePixels * 3] = static_cast<std::uint8_t>(g_frame.pixels[kFramePixels - 1] >> 24);
}

void present_32() {
    std::uint8_t* screen = linear_to_host(g_screen, kFrameBytes);
    if (screen) std::memcpy(screen, g_frame.pixels, kFrameBytes);
}

// Fast twin of present_grey_plain's lookup: g_grey_table[sum] for a colour
// sum 0..765 is sum / 12, which is also (sum * 5462) >> 16 over that range
// (a test holds the two forms equal): the multiply vectorises where the
// table lookup cannot.
static_assert((765 * 5462) >> 16 == 765 / 12 && (11 * 5462) >> 16 == 0 && (12 * 5462) >> 16 == 1);
std::uint8_t grey_index(std::uint32_t p) {
    return static_cast<std::uint8_t>(((blue(p) + green(p) + red(p)) * 5462u) >> 16);
}

RETRACE_CPU_CLONES void line_to_grey(const std::uint32_t* __restrict from, std::uint8_t* __restrict to) {
    for (int x = 0; x < kFrameWidth; ++x) to[x] = grey_index(from[x]);
}

// The colour sum 0..765 is an index 0..63 of the grey ramp: g_grey_table's entry.
void present_grey_fast(const FrameBuffer* frame) {
    std::uint8_t* screen = linear_to_host(g_vga_screen, kFramePixels);
    if (!screen) return;
    for (int y = 0; y < kFrameHeight; ++y)
        line_to_grey(frame->pixels + y * kFrameWidth, screen + y * kFrameWidth);
}

}  // namespace

// By the plain forms where the build asks for them, else by their fast twins.
void present_frame() {
    constexpr bool kPlain = kPlainForms;
    switch (g_out_format) {
    case kFormat15: kPlain ? present_words_plain(to_555_plain) : present_words_fast(line_to_555); break;
    case kFormat16: kPlain ? present_words_plain(to_565_plain) : present_words_fast(line_to_565); break;
    case kFormat24: kPlain ? present_24_plain() : present_24_fast(); break;
    case kFormat32: present_32(); break;
    case kFormatGrey: kPlain ? present_grey_plain(&g_frame) : present_grey_fast(&g_frame); break;
    default: break;
    }
}

// Does not wait for a retrace in progress to end: called during one, it
// returns at once.
void wait_vertical_retrace() {
    while (!(inp(kInputStatus) & kVerticalRetrace)) {
    }
}
