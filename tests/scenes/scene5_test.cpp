// Scene 5: the seam from the mask and its rules, the green/red exchange, the
// sampled and blended thumbnails, the pulse's darkening level, and the
// composition of the first frames.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "scenes/scene5_internal.h"
#include "shell/shell_internal.h"
#include "tests/scenes/frame_probe.h"
#include "scenes/mesh_buffers.h"

namespace {

// Rows 0, 5 and 199 cover the first column, a row with two candidates, and the last column of the
// last row.
TEST(FindRowEdges, TheFirstNonZeroIndexOfEachRowAndNoneLeavesTheEntry) {
    std::memset(g_pcx_pixels, 0, kFrameWidth * kFrameHeight);
    // The search can only store columns 0 to 319, so an entry that still holds -7 was not written.
    for (int y = 0; y < kFrameHeight; ++y) g_split[y] = -7;
    g_pcx_pixels[0 * 320 + 0] = 3;  // row 0: at column 0
    g_pcx_pixels[5 * 320 + 179] = 1;  // row 5: at 179, with more after it
    // A search that kept the last non-zero pixel of the row would give 200 here instead of 179.
    g_pcx_pixels[5 * 320 + 200] = 9;
    g_pcx_pixels[199 * 320 + 319] = 255;  // the last row at the last column
    find_row_edges();
    EXPECT_EQ(g_split[0], 0);
    EXPECT_EQ(g_split[5], 179);
    EXPECT_EQ(g_split[199], 319);
    EXPECT_EQ(g_split[1], -7) << "a row of zeros keeps its entry";
}

// The seam is exclusive: row 4 with seam 179 takes columns 0 to 178 from g_scratch, and row 3 with
// seam 0 takes none.
TEST(CopyLeftSwapped, SeamZeroShowsNoColourSeam179ShowsColumnsUpTo178) {
    // The fourth bytes differ, 0x99 in the source and 0x44 in the frame, so the whole-word
    // comparisons also show which one survives.
    fill_pixels(g_scratch.pixels, pixel_word(10, 20, 30, 0x99));
    fill_pixels(g_frame.pixels, pixel_word(0, 0, 0, 0x44));
    for (int& split : g_split) split = 150;
    g_split[3] = 0;
    g_split[4] = 179;
    copy_left_swapped();
    for (int x = 0; x < kFrameWidth; ++x) {
        EXPECT_EQ(g_frame.pixels[3 * kFrameWidth + x], pixel_word(0, 0, 0, 0x44)) << "row 3 column " << x;
        // Green and red exchanged; the fourth byte is the frame's.
        const std::uint32_t want = x < 179 ? pixel_word(10, 30, 20, 0x44) : pixel_word(0, 0, 0, 0x44);
        EXPECT_EQ(g_frame.pixels[4 * kFrameWidth + x], want) << "row 4 column " << x;
    }
}

// Column c of the thumbnail must come from frame column 4c and row r from row 4r. Blue holds only
// the low byte of x, so c = 70 reads column 280 and expects 24. Red tells a block's corner (200)
// from its other pixels (7), so an average over the block would fail.
TEST(Thumbnails, SampleTheTopLeftPixelOfEachBlockAndAverageRoundingDown) {
    // Every pixel (x, y) of the frame gets blue x, green y, red 200 at the
    // blocks' corners and 7 elsewhere.
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            g_frame.pixels[y * kFrameWidth + x] =
                pixel_word(x & 0xFF, y, x % 4 == 0 && y % 4 == 0 ? 200 : 7, 0x33);
    std::memset(g_thumb, 0xEE, kThumbBytes);
    sample_grid();
    for (int r = 0; r < kThumbHeight; ++r)
        for (int c = 0; c < kThumbWidth; ++c) {
            const std::uint8_t* t = g_thumb + 4 * (r * kThumbWidth + c);
            ASSERT_EQ(t[0], (4 * c) & 0xFF);
            ASSERT_EQ(t[1], 4 * r);
            ASSERT_EQ(t[2], 200);
            ASSERT_EQ(t[3], 0xEE) << "the fourth byte is not written";
        }

    // Halves round down: (200 + 101) / 2 gives 150 and (1 + 0) / 2 gives 0. The pair 255 and 255
    // needs a sum of 510; wrapped to eight bits it would come out as 127.
    const struct {
        int frame, thumb, result;
    } cases[] = {{200, 101, 150}, {255, 0, 127}, {0, 255, 127}, {255, 255, 255}, {1, 0, 0}};
    for (const auto& c : cases) {
        fill_pixels(g_frame.pixels, pixel_word(c.frame, c.frame, c.frame, 0x33));
        std::memset(g_thumb, c.thumb, kThumbBytes);
        blend_thumbnail(220, 140);
        EXPECT_EQ(g_frame.pixels[140 * 320 + 220], pixel_word(c.result, c.result, c.result, 0x33))
            << c.frame << " under " << c.thumb;
        // The last pixel of the block: 220 + 79 = 299 across and 140 + 49 = 189 down.
        EXPECT_EQ(g_frame.pixels[189 * 320 + 299], pixel_word(c.result, c.result, c.result, 0x33));
        // Only the 80x50 block.
        for (const int i : {139 * 320 + 220, 140 * 320 + 219, 140 * 320 + 300, 190 * 320 + 299})
            EXPECT_EQ(g_frame.pixels[i], pixel_word(c.frame, c.frame, c.frame, 0x33)) << i;
    }
}

// The level is subtracted from the pulsing picture, so the picture is darkest at pi/2, where the
// scene starts, and brightest at 3/2 pi. A sine of zero lies midway, at 128.
TEST(PulseLevel, StartsAt254AndReachesOneAtThreeHalvesPi) {
    EXPECT_EQ(pulse_fade_level(1.5707963f), 254);
    EXPECT_EQ(pulse_fade_level(static_cast<float>(3 * M_PI / 2)), 1);
    EXPECT_EQ(pulse_fade_level(0.0f), 128);
}

// Runs the whole set-up before each test, so the tests may change g_scene5, the seam and the
// buffers freely.
class Scene5 : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_pos = 20;
        scene5_setup();
    }
};

TEST_F(Scene5, SetUpFindsTheJaggedSeamAndLoadsTheRingTwice) {
    // Both start outside the columns 0 to 319, so the first row replaces them.
    int lowest = 320, highest = -1, changes = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        lowest = std::min(lowest, g_split[y]);
        highest = std::max(highest, g_split[y]);
        // Row 0 has no row above it to compare with.
        if (y > 0) changes += g_split[y] != g_split[y - 1];
    }
    EXPECT_GE(lowest, 130);
    EXPECT_LE(highest, 179);
    EXPECT_GT(changes, 20) << "a jagged line";
    EXPECT_EQ(g_mesh_vertex_count, 256);
    EXPECT_EQ(g_mesh_face_count, 512);
    // The same ring is held at two sizes, so a vertex differs between the arrays only by the ratio
    // 0.27 / 0.07, about 3.86.
    EXPECT_NEAR(g_verts_b[7].x / g_verts_c[7].x, 0.27f / 0.07f, 1e-4f);
    EXPECT_EQ(g_view_dist, 380.0f);
    // The thumbnail shares its memory with the decoded mask. The seam must therefore be read into
    // g_split before sample_grid() runs, because sampling overwrites the mask.
    EXPECT_EQ(g_thumb, g_pcx_pixels);
    EXPECT_EQ(g_scene5.pulse, 1.5707963f);
    EXPECT_EQ(g_scene5.fade_level, 255);
}

TEST_F(Scene5, SetUpLeavesTheTickClockRunning) {
    // An arbitrary mark: a second set-up that restarted the clock would replace it.
    g_last_tick = 777;
    scene5_setup();
    EXPECT_EQ(g_last_tick, 777u);
}

TEST_F(Scene5, FirstFrameIsBlackThePulsingPictureInvisible) {
    scene5_draw();
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_frame.pixels[i] & 0xFFFFFFu, 0u) << "pixel " << i;
}

// Colour bytes of the frame's pixel i, for comparing compositions.
std::uint32_t colour(int i) { return g_frame.pixels[i] & 0xFFFFFFu; }

TEST_F(Scene5, FadedInTheColourRenderShowsLeftOfTheSeamAndTheDitherRightOfIt) {
    // Set directly rather than by ticking, because ticks would also move the pulse away from its
    // start.
    g_scene5.fade_level = 0;
    // The pulsing picture darkened away, as at the start value.
    scene5_draw();
    int colour_left = 0, dither_right = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 90; x < 220; ++x) {  // between the thumbnails
            const std::uint32_t c = colour(y * kFrameWidth + x);
            // The seam column itself already belongs to the dither.
            if (x < g_split[y]) {
                // Black and white are left out of the count, since they could equally be dither
                // pixels.
                colour_left += c != 0 && c != 0xFFFFFFu;
            } else {
                ASSERT_TRUE(c == 0 || c == 0xFFFFFFu) << "only black and white right of the seam: " << x << ", " << y;
                dither_right += c == 0xFFFFFFu;
            }
        }
    EXPECT_GT(colour_left, 500);
    EXPECT_GT(dither_right, 500);
    // The right thumbnails mix the dither half and half into what lies under them.
    for (int y = 10; y < 60; ++y)
        for (int x = 220; x < 300; ++x) {
            const std::uint32_t c = colour(y * kFrameWidth + x);
            ASSERT_TRUE(c == 0 || c == 0x7F7F7Fu || c == 0xFFFFFFu) << std::hex << c << " at " << std::dec << x
                                                                     << ", " << y;
        }
}

// Draws the same state twice without a tick between, first with a black picture and then with the
// real one, so that the bytes differ only by what the picture adds.
TEST_F(Scene5, AtItsPeakThePulsingPictureAddsItselfLessOne) {
    g_scene5.fade_level = 0;
    // Without the pulsing picture: g_prev_frame black.
    const FrameBuffer picture = g_prev_frame;
    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    g_scene5.pulse = static_cast<float>(3 * M_PI / 2);
    scene5_draw();
    const FrameBuffer bare = g_frame;
    g_prev_frame = picture;
    scene5_draw();
    int changed = 0;
    for (int i = 0; i < kFrameBytes; ++i) {
        // At this phase the level is 1. A picture byte of 100 adds 99, so 50 becomes 149 and 200
        // stops at 255; a picture byte of 0 adds nothing.
        const int want = std::min(255, frame_bytes(bare)[i] + std::max(0, frame_bytes(picture)[i] - 1));
        ASSERT_EQ(frame_bytes(g_frame)[i], want) << "byte " << i;
        changed += frame_bytes(g_frame)[i] != frame_bytes(bare)[i];
    }
    // Guards against a black picture, with which the loop above would pass without testing
    // anything.
    EXPECT_GT(changed, 1000);
    // At the start value the same picture adds nothing.
    g_scene5.pulse = 1.5707963f;
    scene5_draw();
    // The level here is 254, so this also relies on the picture: a byte of 255 would still add 1
    // wherever the frame has room.
    EXPECT_EQ(std::memcmp(g_frame.pixels, bare.pixels, kFrameBytes), 0);
}

// The level falls by one a tick from 255 and then holds at 0. The pulse keeps moving after the
// fade has ended: 254 + 10 ticks of 0.03 add 7.92, and it is not wrapped to one turn.
TEST_F(Scene5, FadesInOverTwoHundredFiftyFiveTicks) {
    for (int t = 0; t < 254; ++t) scene5_per_tick();
    EXPECT_EQ(g_scene5.fade_level, 1);
    for (int t = 0; t < 10; ++t) scene5_per_tick();
    EXPECT_EQ(g_scene5.fade_level, 0);
    EXPECT_NEAR(g_scene5.pulse, 1.5707963 + 264 * 0.03, 1e-3);
}

}  // namespace
