// The whole life of the noise generator in one process: its first call, then
// the calls after it. It must stay the only test in this program.
#include "image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// An independent model of the generator: 32-bit state from 1, bits 16..30.
struct Lcg {
    std::uint32_t x = 1;
    int next() {
        x = x * 1103515245u + 12345u;
        return int(x >> 16 & 0x7FFF);
    }
};

// The darkening amount of each row, read back from a destination computed from
// an all-255 source.
int row_amount(const FrameBuffer& dst, int row) { return 255 - frame_bytes(dst)[row * 1280]; }

TEST(NoisyCopy, DarkensEachRowByItsOwnDrawFromStateOne) {
    static FrameBuffer white, dst;
    std::memset(white.pixels, 255, kFrameBytes);
    std::memset(dst.pixels, 0xEE, kFrameBytes);

    noisy_copy(white.pixels, dst.pixels);

    const int first_rows[] = {70, 126, 1, 107, 75};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(row_amount(dst, row), first_rows[row]) << "row " << row;
    Lcg model;
    for (int row = 0; row < kFrameHeight; ++row) {
        const int r = model.next() % 128;
        for (int b = 0; b < 1280; ++b)
            ASSERT_EQ(frame_bytes(dst)[row * 1280 + b], 255 - r) << "row " << row << " byte " << b;
    }
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(frame_bytes(white)[i], 255) << "source byte " << i;

    // The next call goes on with the next 200 draws and clamps at 0: every
    // byte of this source is small enough for some rows to reach 0.
    static FrameBuffer source, second;
    for (int i = 0; i < kFrameBytes; ++i) frame_bytes(source)[i] = std::uint8_t(i % 131);
    noisy_copy(source.pixels, second.pixels);
    for (int row = 0; row < kFrameHeight; ++row) {
        const int r = model.next() % 128;
        for (int b = 0; b < 1280; ++b) {
            const int i = row * 1280 + b;
            ASSERT_EQ(frame_bytes(second)[i], std::max(0, i % 131 - r)) << "row " << row << " byte " << b;
        }
    }

    // Source and destination may be one buffer.
    std::memset(source.pixels, 200, kFrameBytes);
    noisy_copy(source.pixels, source.pixels);
    for (int row = 0; row < kFrameHeight; ++row)
        ASSERT_EQ(frame_bytes(source)[row * 1280 + 640], 200 - model.next() % 128) << "row " << row;
}

}  // namespace
