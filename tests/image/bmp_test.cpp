#include "image/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

void put_le16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
}
void put_le32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    put_le16(out, at, v & 0xFFFF);
    put_le16(out, at + 2, v >> 16);
}

// Blue, green, red of picture pixel (x, y) (y counted from the top) in a fixture.
std::uint8_t blue_at(int x, int) { return std::uint8_t(x * 3 + 1); }
std::uint8_t green_at(int, int y) { return std::uint8_t(y * 5 + 2); }
std::uint8_t red_at(int x, int y) { return std::uint8_t(x * 7 + y * 11 + 3); }

// A 24-bit BMP file as a writer of the format lays it out: 54-byte header,
// rows bottom-up, each row padded to 4 bytes with 0xEE (a value no pixel of
// these fixtures uses at the padding's place).
std::vector<std::uint8_t> make_bmp(int width, int height) {
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> file(54 + stride * std::size_t(height), 0xEE);
    file[0] = 'B';
    file[1] = 'M';
    put_le32(file, 2, std::uint32_t(file.size()));
    put_le32(file, 6, 0);
    put_le32(file, 10, 54);
    put_le32(file, 14, 40);
    put_le32(file, 18, std::uint32_t(width));
    put_le32(file, 22, std::uint32_t(height));
    put_le16(file, 26, 1);
    put_le16(file, 28, 24);
    for (int i = 30; i < 54; ++i) file[std::size_t(i)] = 0;
    for (int file_row = 0; file_row < height; ++file_row) {
        const int y = height - 1 - file_row;
        std::uint8_t* row = file.data() + 54 + stride * std::size_t(file_row);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue_at(x, y);
            row[3 * x + 1] = green_at(x, y);
            row[3 * x + 2] = red_at(x, y);
        }
    }
    return file;
}

std::uint32_t expected_pixel(int x, int y, std::uint32_t fourth) {
    return fourth << 24 | std::uint32_t(red_at(x, y)) << 16 | std::uint32_t(green_at(x, y)) << 8 |
           blue_at(x, y);
}

struct BmpSize {
    int width, height;
};

void PrintTo(const BmpSize& s, std::ostream* out) { *out << s.width << "x" << s.height; }

class Bmp24 : public ::testing::TestWithParam<BmpSize> {};

// Every pixel lands at its top-down place with its own blue, green and red,
// whatever padding the rows carry, and the fourth byte keeps what it held.
TEST_P(Bmp24, DecodesEveryPixelTopDownKeepingTheFourthByte) {
    const auto [width, height] = GetParam();
    const std::vector<std::uint8_t> file = make_bmp(width, height);
    std::vector<std::uint32_t> dst(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = std::uint32_t(i % 251) << 24 | 0x00FFFFFF;

    load_bmp24(file.data(), dst.data(), width, height, file.size());

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            ASSERT_EQ(dst[i], expected_pixel(x, y, std::uint32_t(i % 251))) << "x " << x << " y " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Bmp24,
                         ::testing::Values(BmpSize{64, 64},   // rows of 192 bytes, no padding
                                           BmpSize{320, 200}, // rows of 960 bytes, no padding
                                           BmpSize{3, 2},     // 9-byte rows padded by 3
                                           BmpSize{2, 3},     // 6-byte rows padded by 2
                                           BmpSize{1, 4}));   // 3-byte rows padded by 1

// The 64x64 sprite case: the file's last row is the buffer's first (stride 256 bytes).
TEST(Bmp24Layout, LastFileRowBecomesFirstBufferRow) {
    const std::vector<std::uint8_t> file = make_bmp(64, 64);
    static std::uint32_t sprite[64 * 64];
    load_bmp24(file.data(), sprite, 64, 64, file.size());
    const std::uint8_t* last_file_row = file.data() + 54 + 63 * 192;
    const auto* first_buffer_row = reinterpret_cast<const std::uint8_t*>(sprite);
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(first_buffer_row[4 * x], last_file_row[3 * x]);
        EXPECT_EQ(first_buffer_row[4 * x + 1], last_file_row[3 * x + 1]);
        EXPECT_EQ(first_buffer_row[4 * x + 2], last_file_row[3 * x + 2]);
        EXPECT_EQ(first_buffer_row[4 * x + 3], 0);
    }
}

// A file cut short gives the pixels whose three bytes it holds, no more; the
// rest of the destination keeps its values. The cut copy is exactly as long as
// the size passed, so a read past it is caught by the address sanitizer.
TEST(Bmp24Layout, FileCutShortStopsAtItsLastWholePixel) {
    const int width = 3, height = 2;  // rows of 9 bytes + 3 of padding
    const std::vector<std::uint8_t> whole = make_bmp(width, height);
    // The file's first row (picture row 1) whole, then 1 pixel and 2 bytes of the next.
    const std::size_t cut = 54 + 12 + 3 + 2;
    const std::vector<std::uint8_t> file(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    std::vector<std::uint32_t> dst(6, 0x11223344);

    load_bmp24(file.data(), dst.data(), width, height, file.size());

    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst[std::size_t(3 + x)], expected_pixel(x, 1, 0x11));
    EXPECT_EQ(dst[0], expected_pixel(0, 0, 0x11));
    EXPECT_EQ(dst[1], 0x11223344u);
    EXPECT_EQ(dst[2], 0x11223344u);
}

TEST(Bmp24Layout, FileWithNoPixelDataLeavesTheDestination) {
    const std::vector<std::uint8_t> whole = make_bmp(2, 2);
    const std::vector<std::uint8_t> header(whole.begin(), whole.begin() + 54);
    std::vector<std::uint32_t> dst(4, 0xA5A5A5A5);
    load_bmp24(header.data(), dst.data(), 2, 2, header.size());
    EXPECT_EQ(dst, std::vector<std::uint32_t>(4, 0xA5A5A5A5));
}

}  // namespace
