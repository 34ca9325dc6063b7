// The word- and vector-wide pixel loops of the dithered scenes against the
// plain per-byte rules they stand for, on random frames and edge values.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene5.h"
#include "scenes/dither_grid.h"
#include "tests/support/xorshift.h"

namespace {

void fill_random(std::uint32_t* pixels, int count, Xorshift32& noise) {
    for (int i = 0; i < count; ++i) pixels[i] = noise.next();
}

std::vector<std::uint32_t> frame_copy() { return {g_frame.pixels, g_frame.pixels + kFramePixels}; }

void expect_frame(const std::vector<std::uint32_t>& expected) {
    for (int i = 0; i < kFramePixels; ++i) {
        ASSERT_EQ(g_frame.pixels[i], expected[i]) << "pixel " << i;
    }
}

// Each 8x4 glyph row: bit 7 - p of the glyph byte makes pixel p white.
std::vector<std::uint32_t> plain_expand(std::vector<std::uint32_t> frame) {
    for (int i = 0; i < kCellRows; ++i) {
        for (int j = 0; j < kCellColumns / 2; ++j) {
            const int k = g_cell_shade[i * kCellColumns + 2 * j] + 16 * g_cell_shade[i * kCellColumns + 2 * j + 1];
            for (int l = 0; l < 4; ++l) {
                const int bits = g_dither_glyphs[256 * l + k];
                for (int p = 0; p < 8; ++p) {
                    std::uint32_t& px = frame[(4 * i + l) * kFrameWidth + 8 * j + p];
                    px = (px & 0xFF000000u) | ((bits >> (7 - p) & 1) != 0 ? 0x00FFFFFFu : 0u);
                }
            }
        }
    }
    return frame;
}

TEST(DitherLoops, ExpansionMatchesThePlainRuleForEveryLevelPair) {
    Xorshift32 noise{0x9E3779B9u};
    fill_random(g_frame.pixels, kFramePixels, noise);
    // Every pair of levels 0..15 appears, then random ones.
    for (int i = 0; i < kCellCount; ++i) {
        g_cell_shade[i] = static_cast<std::uint8_t>(i < 512 ? (i % 2 == 0 ? i / 2 % 16 : i / 32 % 16) : noise.next() % 16);
    }
    const auto expected = plain_expand(frame_copy());
    expand_cells_dithered();
    expect_frame(expected);
}

TEST(DitherLoops, OverlayMatchesThePlainRuleAtTheDarkLimit) {
    Xorshift32 noise{0x9E3779B9u};
    fill_random(g_frame.pixels, kFramePixels, noise);
    // Colour bytes from kOverlayDark - 1 to kOverlayDark + 1 in every channel, and random pictures.
    for (int i = 0; i < kFramePixels; ++i) {
        std::uint32_t p = noise.next();
        if (i % 2 == 0) {
            const auto near = [&](int shift) { return static_cast<std::uint32_t>(kOverlayDark - 1 + (i / 2 >> shift) % 3) << shift; };
            p = (p & 0xFF000000u) | near(0) | near(8) | near(16);
        }
        g_texture[i] = p;
    }
    auto expected = frame_copy();
    for (int i = 0; i < kFramePixels; ++i) {
        const std::uint32_t pic = g_texture[i];
        if ((pic & 0xFF) > kOverlayDark || (pic >> 8 & 0xFF) > kOverlayDark || (pic >> 16 & 0xFF) > kOverlayDark) {
            expected[i] = (expected[i] & 0xFF000000u) | (pic & 0x00FFFFFFu);
        }
    }
    overlay_picture();
    expect_frame(expected);
}

TEST(DitherLoops, TheOnePassUnderThePictureIsTheExpansionThenTheOverlay) {
    Xorshift32 noise{0x2545F491u};
    for (int i = 0; i < kCellCount; ++i) g_cell_shade[i] = static_cast<std::uint8_t>(noise.next() % 16);
    for (int i = 0; i < kFramePixels; ++i) g_texture[i] = noise.next() & (i % 3 == 0 ? 0xFF070707u : 0xFFFFFFFFu);  // dark and bright
    fill_random(g_frame.pixels, kFramePixels, noise);
    const auto start = frame_copy();
    expand_cells_dithered();
    overlay_picture();
    const auto expected = frame_copy();
    std::copy(start.begin(), start.end(), g_frame.pixels);
    expand_cells_under_picture();
    expect_frame(expected);
}

TEST(Scene5Loops, SamplingBlendingAndTheSwappedCopyMatchThePlainRules) {
    Xorshift32 noise{0x9E3779B9u};
    fill_random(g_frame.pixels, kFramePixels, noise);
    fill_random(g_scratch.pixels, kFramePixels, noise);
    for (int i = 0; i < kThumbBytes; ++i) g_thumb[i] = static_cast<std::uint8_t>(noise.next());
    for (int y = 0; y < kFrameHeight; ++y) g_split[y] = y == 0 ? 0 : y == 1 ? kFrameWidth - 1 : static_cast<int>(noise.next() % kFrameWidth);

    // Plain: bytes 0..2 sampled, (out + in) / 2 on bytes 0..2, green and red exchanged.
    std::vector<std::uint8_t> thumb(g_thumb, g_thumb + kThumbBytes);
    auto frame = frame_copy();
    auto* bytes = reinterpret_cast<std::uint8_t*>(frame.data());
    for (int r = 0; r < kThumbHeight; ++r) {
        for (int c = 0; c < kThumbWidth; ++c) {
            for (int b = 0; b < 3; ++b) thumb[4 * (r * kThumbWidth + c) + b] = bytes[4 * (4 * r * kFrameWidth + 4 * c) + b];
        }
    }
    const int x0 = 10, y0 = 75;
    for (int r = 0; r < kThumbHeight; ++r) {
        for (int c = 0; c < kThumbWidth; ++c) {
            for (int b = 0; b < 3; ++b) {
                std::uint8_t& out = bytes[4 * ((y0 + r) * kFrameWidth + x0 + c) + b];
                out = static_cast<std::uint8_t>((out + thumb[4 * (r * kThumbWidth + c) + b]) / 2);
            }
        }
    }
    const auto* scratch = reinterpret_cast<const std::uint8_t*>(g_scratch.pixels);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < g_split[y]; ++x) {
            const int i = 4 * (y * kFrameWidth + x);
            bytes[i] = scratch[i];
            bytes[i + 1] = scratch[i + 2];
            bytes[i + 2] = scratch[i + 1];
        }
    }

    sample_grid();
    EXPECT_EQ(0, std::memcmp(g_thumb, thumb.data(), kThumbBytes));
    blend_thumbnail(x0, y0);
    copy_left_swapped();
    expect_frame(frame);
}

}  // namespace
