// Presentation in each format: the bytes written to video memory, and what
// the monitor shows of them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/port/port.h"
#include "tests/support/platform_reset.h"
#include "platform/video/adapter.h"
#include "shell/shell_internal.h"
#include "tests/support/stdout_capture.h"

namespace {

// Presents g_frame in each output format and compares the result at two levels: the raw bytes in
// video memory, and the colours the emulated monitor derives from them. select() must come first,
// since it resets the platform, sets up the mode and records the format by which screen() picks
// its address. A test then fills the frame, unless it did so before, calls present_frame() and
// reads back through screen(), word_at() or the monitor picture. The plain presenters serve as the
// reference for the fast ones.
std::uint32_t pixel(int red, int green, int blue, int fourth = 0) {
    return static_cast<std::uint32_t>(fourth << 24 | red << 16 | green << 8 | blue);
}

class Present : public ::testing::Test {
protected:
    // Sets up the output as the menu would for this format.
    void select(OutputFormat format) {
        platform_reset_for_tests();
        // Swallows what the output setup prints, such as the VBE messages, to keep it out of the
        // test log.
        StdoutCapture quiet;
        if (format == kFormatGrey)
            init_grey_output();
        else
            init_vbe_output(format);
        // Set here because the menu, which normally records the choice, is bypassed. screen()
        // depends on it.
        g_out_format = format;
    }

    std::uint8_t* screen(std::uint32_t bytes) {
        // Grey has its own screen address; the direct colour formats share g_screen. The byte
        // count must cover everything the caller will touch.
        return linear_to_host(g_out_format == kFormatGrey ? g_vga_screen : g_screen, bytes);
    }

    std::uint16_t word_at(int i) {
        std::uint16_t w;
        // Copies the two bytes out instead of casting the byte pointer, which keeps the read free
        // of alignment and aliasing trouble.
        std::memcpy(&w, screen(kFramePixels * 2) + 2 * i, 2);
        return w;
    }

    std::uint32_t monitor_pixel(int i) {
        MonitorPicture picture;
        adapter_monitor_picture(&picture);
        return picture.pixels[static_cast<std::size_t>(i)];
    }
};

TEST_F(Present, DirectColourWords) {
    // For (0x84, 0x42, 0x21) the 15-bit fields are 16, 8 and 4, giving 0x4000 + 0x100 + 4 =
    // 0x4104. At 16 bits green keeps six bits, 0x42 >> 2 = 16, giving 0x8000 + 0x200 + 4 = 0x8204.
    // The fourth byte 0xFF shows in neither.
    struct Case {
        std::uint32_t colour;
        std::uint16_t as_15, as_16;
    };
    const Case cases[] = {
        {pixel(255, 255, 255), 0x7FFF, 0xFFFF},
        {pixel(7, 3, 7), 0x0000, 0x0000},  // every channel below its step
        {pixel(0, 4, 0), 0x0000, 0x0020},  // green keeps one more bit at 16
        {pixel(0, 3, 0), 0x0000, 0x0000},
        {pixel(0, 8, 0), 0x0020, 0x0040},
        {pixel(255, 0, 0), 0x7C00, 0xF800},
        {pixel(0, 0, 255), 0x001F, 0x001F},
        {pixel(0x84, 0x42, 0x21, 0xFF), 0x4104, 0x8204},
    };
    for (OutputFormat format : {kFormat15, kFormat16}) {
        select(format);
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) g_frame.pixels[i * 1000] = cases[i].colour;
        present_frame();
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
            EXPECT_EQ(word_at(i * 1000), format == kFormat15 ? cases[i].as_15 : cases[i].as_16)
                << format << " case " << i;
    }
}

TEST_F(Present, TheFourthByteReachesTheScreenOnlyAt32Bits) {
    // Red follows the pixel index, so a pixel stored at the wrong place is noticed. The frame is
    // filled once and has to survive both select() calls.
    for (int i = 0; i < kFramePixels; ++i) g_frame.pixels[i] = pixel(i & 0xFF, 0x55, 0x66, 0xAB);
    select(kFormat32);
    present_frame();
    EXPECT_EQ(std::memcmp(screen(kFrameBytes), g_frame.pixels, kFrameBytes), 0);

    select(kFormat24);
    // One byte more than the picture is mapped, for the last check of this test.
    std::uint8_t* s = screen(kFramePixels * 3 + 1);
    std::memset(s, 0, kFramePixels * 3 + 1);
    present_frame();
    for (int i : {0, 1, 319, 320, 63999}) {
        EXPECT_EQ(s[3 * i], 0x66) << i;  // blue, green, red
        EXPECT_EQ(s[3 * i + 1], 0x55) << i;
        EXPECT_EQ(s[3 * i + 2], i & 0xFF) << i;
    }
    // The fourth byte of pixel i would fall at 3 * i + 3, where the blue of pixel i + 1 belongs,
    // so inside the picture it is covered. Only the last pixel has no successor, and its 0xAB
    // stays.
    EXPECT_EQ(s[3 * kFramePixels], 0xAB);  // one byte past the picture
}

TEST_F(Present, GreyIsTheTableOfTheColourSum) {
    select(kFormatGrey);
    g_frame.pixels[0] = pixel(255, 255, 255);
    g_frame.pixels[1] = pixel(4, 4, 3);  // sum 11
    g_frame.pixels[2] = pixel(4, 4, 4);  // sum 12
    // The sum takes in three channels only: with the fourth byte included this pixel would not be
    // black.
    g_frame.pixels[3] = pixel(0, 0, 0, 0xFF);
    present_frame();
    const std::uint8_t* s = screen(kFramePixels);
    EXPECT_EQ(s[0], 63);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 1);
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(monitor_pixel(0), 0xFFFFFFu);
}

TEST_F(Present, TheMonitorWidensEveryFieldToEightBits) {
    struct Case {
        OutputFormat format;
        std::uint32_t colour, shown;
    };
    // At 16 bits (8, 4, 8) becomes the fields 1, 1, 1. Widening gives 1 << 3 = 8 for red and blue
    // but 1 << 2 = 4 for green, whose field is six bits wide.
    const Case cases[] = {
        {kFormat15, pixel(255, 255, 255), 0xFFFFFF},
        {kFormat16, pixel(255, 255, 255), 0xFFFFFF},
        {kFormat16, pixel(8, 4, 8), 0x080408},   // fields of one, widened
        {kFormat15, pixel(8, 8, 8), 0x080808},
        {kFormat24, pixel(1, 2, 3), 0x010203},
        {kFormat32, pixel(1, 2, 3, 0xEE), 0x010203},
    };
    for (const Case& c : cases) {
        select(c.format);
        g_frame.pixels[500] = c.colour;
        present_frame();
        EXPECT_EQ(monitor_pixel(500), c.shown) << c.format;
    }
}

// The presentation is built for speed; this holds each format's fast twin to
// its plain form over a frame of every kind of pixel and every colour sum,
// byte for byte, with the byte one past the 24-bit picture. (32 bits per
// pixel is a copy, in one form.)
TEST_F(Present, EveryFormatEqualsItsPlainFormOnAWholeFrame) {
    std::uint32_t x = 12345;
    // A pseudo-random sequence that wraps at 32 bits, with a fixed seed so that a failure can be
    // repeated. It fills the fourth byte as well.
    for (int i = 0; i < kFramePixels; ++i) g_frame.pixels[i] = x = x * 1664525u + 1013904223u;
    for (int s = 0; s <= 765; ++s)  // every colour sum, for the grey table
        g_frame.pixels[s] = pixel(s / 3, (s + 1) / 3, (s + 2) / 3);
    struct Form {
        OutputFormat format;
        // The extent compared. At 24 bits it takes in the byte past the picture, so both forms
        // must agree there too.
        std::uint32_t bytes;
        void (*plain)();
    };
    const Form forms[] = {
        {kFormat15, kFramePixels * 2, [] { present_words_plain(to_555_plain); }},
        {kFormat16, kFramePixels * 2, [] { present_words_plain(to_565_plain); }},
        {kFormat24, kFramePixels * 3 + 1, present_24_plain},
        {kFormatGrey, kFramePixels, [] { present_grey_plain(&g_frame); }},
    };
    for (const Form& form : forms) {
        select(form.format);
        // Both runs start from the same fill, so a byte that only one form writes shows up as a
        // difference unless it happens to be 0xEE.
        std::memset(screen(form.bytes), 0xEE, form.bytes);
        form.plain();
        // The plain result has to be copied out before the refill, because both forms draw to the
        // same video memory.
        const std::vector<std::uint8_t> expected(screen(form.bytes), screen(form.bytes) + form.bytes);
        std::memset(screen(form.bytes), 0xEE, form.bytes);
        present_frame();
        ASSERT_EQ(std::memcmp(screen(form.bytes), expected.data(), form.bytes), 0) << form.format;
    }
}

// Every pixel of a whole frame as the monitor shows it: each field of the
// presented pixel widened to eight bits by repeating its top bits.
TEST_F(Present, TheMonitorShowsAWholeFrameFieldByField) {
    std::uint32_t x = 987654321;
    for (int i = 0; i < kFramePixels; ++i) g_frame.pixels[i] = x = x * 1664525u + 1013904223u;
    // For five bits this is v << 3 | v >> 2, so 16 becomes 128 + 4 = 132; for six bits it is v <<
    // 2 | v >> 4. The largest field value therefore reaches 255 exactly.
    const auto widened = [](std::uint32_t v, int bits) { return (v << (8 - bits) | v >> (2 * bits - 8)) & 0xFF; };
    for (OutputFormat format : {kFormat15, kFormat16, kFormat24, kFormat32}) {
        select(format);
        present_frame();
        MonitorPicture picture;
        adapter_monitor_picture(&picture);
        ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(kFramePixels));
        // Matters only at 15 and 16 bits; the deeper formats take the other branch below and never
        // use it.
        const int green_bits = format == kFormat16 ? 6 : 5;
        for (int i = 0; i < kFramePixels; ++i) {
            const std::uint32_t p = g_frame.pixels[i];
            const std::uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            const std::uint32_t shown = format == kFormat24 || format == kFormat32
                                            ? (p & 0xFFFFFF)
                                            : widened(r >> 3, 5) << 16 | widened(g >> (8 - green_bits), green_bits) << 8 |
                                                  widened(b >> 3, 5);
            ASSERT_EQ(picture.pixels[static_cast<std::size_t>(i)], shown) << format << " pixel " << i;
        }
    }
}

TEST_F(Present, AFormatNotInTheMenuWritesNothing) {
    select(kFormat32);
    std::memset(screen(kFrameBytes), 0x11, kFrameBytes);
    // Changed only after select() has set up a real mode, so there is a mapped screen on which a
    // stray write would show.
    g_out_format = static_cast<OutputFormat>(7);
    // Blue is the lowest byte, so a 32-bit copy would put 3 over the 0x11 checked below.
    g_frame.pixels[0] = pixel(1, 2, 3);
    present_frame();
    EXPECT_EQ(screen(1)[0], 0x11);
}

TEST_F(Present, RetraceWaitIsOneScanOut) {
    select(kFormat32);
    // Read after select(), so that nothing but the wait lies between the two counts.
    const std::uint64_t before = port_scanout_count();
    wait_vertical_retrace();
    EXPECT_EQ(port_scanout_count(), before + 1);
}

}  // namespace
