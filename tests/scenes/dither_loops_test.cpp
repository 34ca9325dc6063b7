// The word- and vector-wide pixel loops of the dithered scenes against their
// plain forms, one pixel after another, on random frames and edge values.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene5_internal.h"
#include "scenes/dither_grid_internal.h"
#include "tests/scenes/frame_probe.h"
#include "tests/support/xorshift.h"

namespace {

void fill_random(std::uint32_t* pixels, int count, Xorshift32& noise) {
    for (int i = 0; i < count; ++i) pixels[i] = noise.next();
}

void expect_frame(const std::vector<std::uint32_t>& expected) {
    for (int i = 0; i < kFramePixels; ++i) {
        ASSERT_EQ(g_frame.pixels[i], expected[i]) << "pixel " << i;
    }
}

TEST(DitherLoops, ExpansionMatchesThePlainFormForEveryLevelPair) {
    Xorshift32 noise{0x9E3779B9u};
    fill_random(g_frame.pixels, kFramePixels, noise);
    // Every pair of levels 0..15 appears, then random ones.
    for (int i = 0; i < kCellCount; ++i) {
        g_cell_shade[i] = static_cast<std::uint8_t>(i < 512 ? (i % 2 == 0 ? i / 2 % 16 : i / 32 % 16) : noise.next() % 16);
    }
    const auto expected = frame_drawn_by(expand_cells_dithered_plain);
    expand_cells_dithered();
    expect_frame(expected);
}

// The one pass under the picture against the expansion and then the overlay:
// pictures with colour bytes from kOverlayDark - 1 to kOverlayDark + 1 in
// every channel, and random dark and bright ones.
TEST(DitherLoops, TheOnePassUnderThePictureIsTheExpansionThenTheOverlay) {
    Xorshift32 noise{0x2545F491u};
    for (const bool at_the_dark_limit : {true, false}) {
        for (int i = 0; i < kCellCount; ++i) g_cell_shade[i] = static_cast<std::uint8_t>(noise.next() % 16);
        for (int i = 0; i < kFramePixels; ++i) {
            std::uint32_t p = noise.next();
            if (at_the_dark_limit && i % 2 == 0) {
                const auto near = [&](int shift) { return static_cast<std::uint32_t>(kOverlayDark - 1 + (i / 2 >> shift) % 3) << shift; };
                p = (p & 0xFF000000u) | near(0) | near(8) | near(16);
            } else if (!at_the_dark_limit && i % 3 == 0) {
                p &= 0xFF070707u;
            }
            g_texture[i] = p;
        }
        fill_random(g_frame.pixels, kFramePixels, noise);
        const auto expected = frame_drawn_by([] {
            expand_cells_dithered_plain();
            overlay_picture();
        });
        expand_cells_under_picture();
        expect_frame(expected);
    }
}

TEST(Scene5Loops, SamplingBlendingAndTheSwappedCopyMatchTheirPlainForms) {
    Xorshift32 noise{0x9E3779B9u};
    fill_random(g_frame.pixels, kFramePixels, noise);
    fill_random(g_scratch.pixels, kFramePixels, noise);
    for (int i = 0; i < kThumbBytes; ++i) g_thumb[i] = static_cast<std::uint8_t>(noise.next());
    for (int y = 0; y < kFrameHeight; ++y) g_split[y] = y == 0 ? 0 : y == 1 ? kFrameWidth - 1 : static_cast<int>(noise.next() % kFrameWidth);

    // Sampling has no fast form: bytes 0..2 of every fourth pixel of every
    // fourth row, the thumbnail's fourth bytes kept.
    std::vector<std::uint8_t> thumb(g_thumb, g_thumb + kThumbBytes);
    const auto* frame = reinterpret_cast<const std::uint8_t*>(g_frame.pixels);
    for (int r = 0; r < kThumbHeight; ++r) {
        for (int c = 0; c < kThumbWidth; ++c) {
            for (int b = 0; b < 3; ++b) thumb[4 * (r * kThumbWidth + c) + b] = frame[4 * (4 * r * kFrameWidth + 4 * c) + b];
        }
    }
    sample_grid();
    EXPECT_EQ(0, std::memcmp(g_thumb, thumb.data(), kThumbBytes));

    for (const int x0 : {0, 10, 220, kFrameWidth - kThumbWidth}) {
        const int y0 = x0 % 150;
        const auto expected = frame_drawn_by([&] { blend_thumbnail_plain(x0, y0); });
        blend_thumbnail(x0, y0);
        expect_frame(expected);
    }
    const auto expected = frame_drawn_by(copy_left_swapped_plain);
    copy_left_swapped();
    expect_frame(expected);
}

}  // namespace
