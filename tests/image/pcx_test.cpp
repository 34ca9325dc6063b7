#include "image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using Palette = std::array<std::uint8_t, 768>;

// A palette whose entry k is (k, 255 - k, k * 3 mod 256): every entry differs.
Palette ramp_palette() {
    Palette p{};
    for (int k = 0; k < 256; ++k) {
        p[std::size_t(3 * k)] = std::uint8_t(k);
        p[std::size_t(3 * k + 1)] = std::uint8_t(255 - k);
        p[std::size_t(3 * k + 2)] = std::uint8_t(k * 3);
    }
    return p;
}

// An 8-bit PCX file: a 128-byte header (version 5, encoding 1, 8 bits, one
// plane; the decoder reads none of it), the run-length data as given, the
// marker 12 and the palette. Exactly as long as its contents, so a read past
// its end is caught by the address sanitizer.
std::vector<std::uint8_t> make_pcx(const std::vector<std::uint8_t>& data, const Palette& palette) {
    std::vector<std::uint8_t> file(128 + data.size() + 1 + palette.size(), 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[65] = 1;
    std::copy(data.begin(), data.end(), file.begin() + 128);
    file[128 + data.size()] = 12;
    std::copy(palette.begin(), palette.end(), file.end() - 768);
    return file;
}

// Decodes into a small index buffer prefilled with 0xEE, one byte longer than
// the picture so that a write past width x height shows.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& data, int width, int height) {
    const std::vector<std::uint8_t> file = make_pcx(data, ramp_palette());
    std::vector<std::uint8_t> dst(std::size_t(width * height) + 1, 0xEE);
    decode_pcx(width, height, file.data(), dst.data(), file.size());
    return dst;
}

struct RunCase {
    const char* what;
    std::vector<std::uint8_t> data;
    int width, height;
    std::vector<std::uint8_t> expected;  // the whole index buffer, guard byte included
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.what; }

class PcxRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(PcxRuns, DecodesIntoIndexBytes) {
    const RunCase& c = GetParam();
    EXPECT_EQ(decode(c.data, c.width, c.height), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PcxRuns,
    ::testing::Values(
        RunCase{"bytes below 192 are literal", {0, 1, 100, 191}, 2, 2, {0, 1, 100, 191, 0xEE}},
        RunCase{"a run byte repeats the next byte b - 192 times",
                {0xC3, 200, 0xC1, 0xC5}, 2, 2, {200, 200, 200, 0xC5, 0xEE}},
        RunCase{"a run of 63", {0xFF, 9, 0xC1, 4}, 8, 8,
                {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 0xEE}},
        RunCase{"a zero-length run writes nothing and consumes its value byte",
                {5, 0xC0, 9, 7}, 2, 1, {5, 7, 0xEE}},
        RunCase{"a run past width x height stops at the end of the picture",
                {1, 0xC6, 3}, 2, 2, {1, 3, 3, 3, 0xEE}},
        RunCase{"data that ends early leaves the rest, and the trailer never becomes pixels",
                {1, 2}, 2, 2, {1, 2, 0xEE, 0xEE, 0xEE}},
        RunCase{"a run byte whose value would lie in the trailer is not taken",
                {1, 0xC2}, 2, 2, {1, 0xEE, 0xEE, 0xEE, 0xEE}}));

// Blue, green, red and the fourth byte of a pixel word.
struct Bgrx {
    std::uint8_t b, g, r, x;
    bool operator==(const Bgrx&) const = default;
};
Bgrx split(std::uint32_t pixel) {
    return {std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16),
            std::uint8_t(pixel >> 24)};
}
std::ostream& operator<<(std::ostream& out, const Bgrx& p) {
    return out << "b " << int(p.b) << " g " << int(p.g) << " r " << int(p.r) << " x " << int(p.x);
}

TEST(PcxPalette, EntriesAreStoredDividedByFourAndExpandWithLowBitsCleared) {
    Palette palette = ramp_palette();
    palette[3 * 7] = 255;
    palette[3 * 7 + 1] = 128;
    palette[3 * 7 + 2] = 3;
    const std::vector<std::uint8_t> file = make_pcx({7, 0}, palette);
    std::uint8_t indices[2];
    decode_pcx(2, 1, file.data(), indices, file.size());

    EXPECT_EQ(g_pcx_palette[3 * 7], 63);
    EXPECT_EQ(g_pcx_palette[3 * 7 + 1], 32);
    EXPECT_EQ(g_pcx_palette[3 * 7 + 2], 0);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(g_pcx_palette[i], palette[std::size_t(i)] / 4) << "palette byte " << i;

    std::uint32_t pixels[2] = {0x5A000000, 0x00FFFFFF};
    expand_palette(indices, pixels, 2);
    EXPECT_EQ(split(pixels[0]), (Bgrx{0, 128, 252, 0x5A}));
    EXPECT_EQ(split(pixels[1]), (Bgrx{0, 252, 0, 0}));
}

TEST(PcxPalette, ExpansionCoversEveryIndexAndOnlyCountPixels) {
    const std::vector<std::uint8_t> file = make_pcx({}, ramp_palette());
    std::uint8_t none[1];
    decode_pcx(0, 0, file.data(), none, file.size());
    std::array<std::uint8_t, 256> indices{};
    for (int k = 0; k < 256; ++k) indices[std::size_t(k)] = std::uint8_t(255 - k);
    std::vector<std::uint32_t> pixels(257, 0xC3000000);

    expand_palette(indices.data(), pixels.data(), 256);

    const Palette p = ramp_palette();
    for (int i = 0; i < 256; ++i) {
        const std::size_t k = indices[std::size_t(i)];
        const Bgrx want{std::uint8_t(p[3 * k + 2] & 0xFC), std::uint8_t(p[3 * k + 1] & 0xFC),
                        std::uint8_t(p[3 * k] & 0xFC), 0xC3};
        ASSERT_EQ(split(pixels[std::size_t(i)]), want) << "pixel " << i;
    }
    EXPECT_EQ(pixels[256], 0xC3000000u);
}

// Indices decoded from the first file, expanded after the second file's
// decode, take the second file's colours.
TEST(PcxPalette, SecondDecodeReplacesThePalette) {
    Palette first{}, second{};
    first[3 * 4] = 200;       // index 4 red in the first file
    second[3 * 4 + 2] = 100;  // index 4 blue in the second
    const std::vector<std::uint8_t> file_a = make_pcx({4, 4}, first);
    const std::vector<std::uint8_t> file_b = make_pcx({0, 0}, second);
    std::uint8_t indices_a[2], indices_b[2];
    decode_pcx(2, 1, file_a.data(), indices_a, file_a.size());
    decode_pcx(2, 1, file_b.data(), indices_b, file_b.size());

    std::uint32_t pixels[2] = {};
    expand_palette(indices_a, pixels, 2);
    EXPECT_EQ(split(pixels[0]), (Bgrx{100, 0, 0, 0}));
    EXPECT_EQ(split(pixels[1]), (Bgrx{100, 0, 0, 0}));
}

TEST(PcxPalette, FileTooShortForHeaderAndTrailerChangesNothing) {
    const std::vector<std::uint8_t> good = make_pcx({1}, ramp_palette());
    std::uint8_t index = 0xEE;
    decode_pcx(1, 1, good.data(), &index, good.size());
    const std::vector<std::uint8_t> saved(g_pcx_palette, g_pcx_palette + 768);

    // Header and trailer with one palette byte missing.
    const std::vector<std::uint8_t> empty = make_pcx({}, ramp_palette());
    const std::vector<std::uint8_t> short_file(empty.begin(), empty.end() - 1);
    std::uint8_t untouched = 0xEE;
    decode_pcx(1, 1, short_file.data(), &untouched, short_file.size());
    EXPECT_EQ(untouched, 0xEE);
    EXPECT_EQ(std::vector<std::uint8_t>(g_pcx_palette, g_pcx_palette + 768), saved);
}

// The scenes' call: a 320x200 picture of runs that each stay within a row,
// decoded into g_pcx_pixels and expanded into a frame-sized picture.
TEST(PcxPicture, FullFrameThroughTheSharedBuffers) {
    std::vector<std::uint8_t> data;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 40) {
            data.push_back(0xC0 + 40);
            data.push_back(std::uint8_t(y ^ x));
        }
    const std::vector<std::uint8_t> file = make_pcx(data, ramp_palette());
    static FrameBuffer picture;
    decode_pcx(320, 200, file.data(), g_pcx_pixels, file.size());
    expand_palette(g_pcx_pixels, picture.pixels, kFramePixels);

    const Palette p = ramp_palette();
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 13) {
            const std::size_t k = std::uint8_t(y ^ (x / 40 * 40));
            const Bgrx want{std::uint8_t(p[3 * k + 2] & 0xFC), std::uint8_t(p[3 * k + 1] & 0xFC),
                            std::uint8_t(p[3 * k] & 0xFC), 0};
            ASSERT_EQ(split(picture.pixels[y * 320 + x]), want) << "x " << x << " y " << y;
        }
}

}  // namespace
