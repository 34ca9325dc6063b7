// Scene 6: its set-up, the bars' levels, rows and columns, the darkening on
// song rows 4n + 2, and the tunnel that covers all but row 0 and column 319.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene6_internal.h"
#include "shell/shell_internal.h"
#include "tests/scenes/frame_probe.h"
#include "scenes/mesh_buffers.h"

namespace {

TEST(Scene6, SetUpLoadsTheRingAndLeavesTheTickClock) {
    g_last_tick = 12345;
    g_fov = 0.0f;
    scene6_setup();
    EXPECT_EQ(g_last_tick, 12345u) << "the first catch-up counts the set-up";
    EXPECT_EQ(g_mesh_vertex_count, 128);
    EXPECT_EQ(g_mesh_face_count, 256);
    EXPECT_EQ(g_view_dist, 280.0f);
    EXPECT_EQ(g_fov, 1.0471976f);
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        const Vec3& v = g_verts_c[i];
        const double r = std::hypot(double{v.x}, double{v.y});
        EXPECT_GT(r, 106.0) << i;
        EXPECT_LT(r, 152.3) << i;
        EXPECT_GE(v.z, 0.0f) << i;
        EXPECT_LE(v.z, 48.5f) << i;
    }
}

// ---- the bars ---------------------------------------------------------------------

// The bar (0..9) that covers pixel (x, y), or -1.
int bar_at(int x, int y) {
    if (x < 10 || x > 89 || y < 6) return -1;
    const int bar = (y - 6) / 20;
    return (y - 6) % 20 < 10 && bar < 10 ? bar : -1;
}

// Draws the bars over a frame of bytes `base` and returns each bar's gain,
// checking that every byte of a bar gained the same and nothing else changed.
std::vector<int> bar_gains(float phase, int base) {
    fill_pixels(g_frame.pixels, pixel_word(base, base, base, base));
    draw_bands(phase);
    std::vector<int> gains(10, -1);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const int bar = bar_at(x, y);
            for (int ch = 0; ch < 4; ++ch) {
                const int got = frame_at(x, y, ch);
                if (bar < 0) {
                    EXPECT_EQ(got, base) << "outside the bars at (" << x << ", " << y << ")";
                    if (got != base) return gains;
                    continue;
                }
                if (gains[bar] < 0) gains[bar] = got - base;
                EXPECT_EQ(got - base, gains[bar]) << "bar " << bar << " at (" << x << ", " << y << ") byte " << ch;
                if (got - base != gains[bar]) return gains;
            }
        }
    return gains;
}

TEST(Scene6Bars, LevelsFollowTwentySinPlusTwentyDownTheBars) {
    // Phase 0: bar i at p = i exactly, so its level is trunc(20 sin i + 20).
    const std::vector<int> gains = bar_gains(0.0f, 100);
    ASSERT_EQ(gains[0], 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(gains[i], static_cast<int>(20.0 * std::sin(static_cast<double>(i)) + 20.0)) << "bar " << i;
}

TEST(Scene6Bars, LevelsAreTruncatedAndStayWithinZeroToForty) {
    // Near the crests the sum is just below 40 and just above 0.
    EXPECT_EQ(bar_gains(static_cast<float>(M_PI / 2), 0)[0], 39);
    EXPECT_EQ(bar_gains(static_cast<float>(-M_PI / 2), 0)[0], 0);
    for (int step = 0; step < 70; ++step) {
        const std::vector<int> gains = bar_gains(static_cast<float>(step * 0.09), 50);
        for (int i = 0; i < 10; ++i) {
            EXPECT_GE(gains[i], 0) << "step " << step << " bar " << i;
            EXPECT_LE(gains[i], 40) << "step " << step << " bar " << i;
        }
    }
}

TEST(Scene6Bars, SumsSaturateInEveryByte) {
    fill_pixels(g_frame.pixels, pixel_word(250, 250, 250, 250));
    draw_bands(0.0f);  // bar 0 adds 20
    EXPECT_EQ(g_frame.pixels[6 * 320 + 10], pixel_word(255, 255, 255, 255));
    EXPECT_EQ(g_frame.pixels[5 * 320 + 10], pixel_word(250, 250, 250, 250));
}

// ---- the tunnel -------------------------------------------------------------------

class Tunnel : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_row = 0;
        scene6_setup();
    }
    static void draw_over(std::uint32_t word) {
        fill_pixels(g_frame.pixels, word);
        scene6_draw();
    }
};

TEST_F(Tunnel, CoversAllButRowZeroAndColumn319InTheWallColour) {
    const std::uint32_t sentinel = pixel_word(1, 2, 3, 4);
    // Several points of the flight: one tick, then about 6, 20 and 40 seconds.
    for (const int ticks : {0, 450, 1500, 3000}) {
        for (int t = 0; t < ticks; ++t) scene6_per_tick();
        draw_over(sentinel);
        int uncovered = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                const std::uint32_t got = g_frame.pixels[y * kFrameWidth + x];
                if (y == 0 || x == 319) {
                    ASSERT_EQ(got, sentinel) << "(" << x << ", " << y << ") after " << ticks << " ticks";
                    continue;
                }
                if (bar_at(x, y) >= 0) continue;
                if (got == sentinel) {
                    ++uncovered;
                    continue;
                }
                // 58, 128, 54 times one shade.
                const int blue = frame_at(x, y, 0), green = frame_at(x, y, 1), red = frame_at(x, y, 2);
                ASSERT_LE(blue, 58);
                ASSERT_LE(green, 128);
                ASSERT_LE(red, 54);
                ASSERT_NEAR(blue * 128.0, green * 58.0, 128.0 + 58.0) << x << ", " << y;
                ASSERT_NEAR(red * 128.0, green * 54.0, 128.0 + 54.0) << x << ", " << y;
                ASSERT_EQ(frame_at(x, y, 3), 4) << "the fourth byte stays";
            }
        EXPECT_LT(uncovered, 320) << "after " << ticks << " ticks";
    }
}

TEST_F(Tunnel, SongRowsFourNPlusTwoDarkenTheTunnelBy32BeforeTheBars) {
    // Bytes of 64: no sum saturates (wall at most 128, bars at most 40).
    const std::uint32_t base = pixel_word(64, 64, 64, 64);
    g_music_row = 3;
    draw_over(base);
    const std::vector<std::uint32_t> plain(g_frame.pixels, g_frame.pixels + kFramePixels);
    // The bars' gains, read off the fourth bytes that the tunnel never writes.
    std::vector<int> gains(10);
    for (int i = 0; i < 10; ++i) gains[i] = frame_at(10, 6 + 20 * i, 3) - 64;

    const struct {
        std::uint32_t row;
        bool darkened;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}, {6, true}, {10, true}, {62, true}, {63, false}};
    for (const auto& c : cases) {
        g_music_row = c.row;
        draw_over(base);
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                const int bar = bar_at(x, y);
                for (int ch = 0; ch < 4; ++ch) {
                    const int lit = static_cast<int>(plain[y * kFrameWidth + x] >> (8 * ch) & 255);
                    const int gain = bar >= 0 ? gains[bar] : 0;
                    const int tunnel = lit - gain;
                    const int want = (c.darkened ? std::max(tunnel - 32, 0) : tunnel) + gain;
                    ASSERT_EQ(frame_at(x, y, ch), want) << "row " << c.row << " at (" << x << ", " << y << ") byte " << ch;
                }
            }
    }
}

}  // namespace
