// Scene 2: the generated flare and unit sphere, the rippling radius, the
// flares' projection, clipping and channel order, the scrolling bands, and the
// layouts and counters driven by a scripted song position.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "engine/engine.h"
#include "scenes/scene2_internal.h"
#include "scenes/sprites_internal.h"
#include "shell/shell_internal.h"
#include "tests/scenes/frame_probe.h"
#include "engine/transform_internal.h"

namespace {

// The flare is stored row by row at four bytes a texel, so the result points at byte 0 and the
// tests index bytes 0 to 3 from it. Row and column are not checked; callers stay below kFlareSide.
const std::uint8_t* flare_texel(int row, int column) { return g_flare + 4 * (row * kFlareSide + column); }

TEST(Flare, CentreIsNearlyWhiteAndTheFirstRowAndColumnAreBlack) {
    build_flare();
    // Pinned at exactly 254: SumsSaturate and the projection test rely on two centres adding up
    // past 255.
    EXPECT_EQ(flare_texel(8, 8)[0], 254);
    EXPECT_EQ(flare_texel(8, 8)[1], 254);
    EXPECT_EQ(flare_texel(8, 8)[2], 254);
    for (int i = 0; i < kFlareSide; ++i)
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(flare_texel(0, i)[b], 0) << "row 0 column " << i;
            EXPECT_EQ(flare_texel(i, 0)[b], 0) << "column 0 row " << i;
        }
}

TEST(Flare, BytesArePowersThreeFourAndTwoOfTheProfile) {
    // Byte 0 is the cube, byte 1 the fourth power and byte 2 the square. The quotients 31.875,
    // 15.9375 and 63.75 are expected with their fractions dropped, not rounded.
    build_flare();
    // At (4, 4) the profile is sin^2(pi/4) = 0.5: 255/8, 255/16, 255/4.
    EXPECT_EQ(flare_texel(4, 4)[0], 31);
    EXPECT_EQ(flare_texel(4, 4)[1], 15);
    EXPECT_EQ(flare_texel(4, 4)[2], 63);
    // The profile is symmetric about texel 8 and the fourth byte is always 0.
    for (int j = 1; j < kFlareSide; ++j)
        for (int i = 1; i < kFlareSide; ++i) {
            // Row j mirrors to row 16 - j, so 1 pairs with 15 and 8 with itself, while row 0 has
            // no partner. Dropping fractions can put two nearly equal values on either side of a
            // whole number, hence the tolerance of 1.
            for (int b = 0; b < 3; ++b)
                EXPECT_NEAR(flare_texel(j, i)[b], flare_texel(16 - j, i)[b], 1) << j << ", " << i;
            EXPECT_EQ(flare_texel(j, i)[3], 0);
            // The profile lies between 0 and 1, so a higher power is never larger, and dropping
            // fractions keeps that order. No tolerance is needed.
            EXPECT_LE(flare_texel(j, i)[1], flare_texel(j, i)[0]) << "p^4 <= p^3";
            EXPECT_LE(flare_texel(j, i)[0], flare_texel(j, i)[2]) << "p^3 <= p^2";
        }
}

// Points are stored meridian by meridian: point l of meridian m is at m * 32 + l. The ripple test
// below depends on this order.
TEST(UnitSphere, ThirtyTwoMeridiansFromTopToBottom) {
    build_unit_sphere();
    for (int n = 0; n < kSpherePoints; ++n) EXPECT_NEAR(vec3_length(g_sphere_unit[n]), 1.0f, 1e-5f) << n;
    for (int m = 0; m < 32; ++m) {
        // Every meridian runs from the top to about the bottom.
        EXPECT_NEAR(g_sphere_unit[m * 32].y, 1.0f, 1e-6f) << m;
        // The last point is at angle 31 * 0.1013416967741936, about 3.1415926, a hair short of pi,
        // so its height is -1 only within the tolerance.
        EXPECT_NEAR(g_sphere_unit[m * 32 + 31].y, -1.0f, 1e-5f) << m;
        // Point l of every meridian lies at the same height.
        for (int l = 0; l < 32; ++l)
            EXPECT_NEAR(g_sphere_unit[m * 32 + l].y, std::cos(l * 0.1013416967741936), 1e-5) << m << ", " << l;
    }
    // Meridian 0 in the x-y plane on the +x side; meridian 8 a quarter turn on,
    // at -z; meridian 16 at -x.
    const int l = 16;
    // Point 16 is at angle 1.62, close to a quarter turn, where the ring is almost at its widest
    // (sine about 0.999) and the meridian's direction shows most clearly.
    const double s = std::sin(l * 0.1013416967741936);
    EXPECT_NEAR(g_sphere_unit[l].x, s, 1e-5);
    EXPECT_NEAR(g_sphere_unit[l].z, 0.0, 1e-6);
    EXPECT_NEAR(g_sphere_unit[8 * 32 + l].x, 0.0, 1e-5);
    EXPECT_NEAR(g_sphere_unit[8 * 32 + l].z, -s, 1e-5);
    EXPECT_NEAR(g_sphere_unit[16 * 32 + l].x, -s, 1e-5);
}

// One shaping function with the mean radius and the ripple amplitude its points must show.
struct ShapeCase {
    void (*shape)(float);
    double radius, ripple;
};

TEST(SphereShape, RadiusRipplesAlongThePointsInOrderOfPositionThenMeridian) {
    build_unit_sphere();
    const ShapeCase shapes[] = {{shape_sphere_large, 80.0, 30.0}, {shape_sphere_small, 50.0, 20.0}};
    const struct {
        int l, m;
    } points[] = {{0, 0}, {0, 1}, {0, 5}, {1, 0}, {2, 3}, {3, 1}};
    for (const ShapeCase& shape : shapes) {
        for (const float phase : {0.0f, 1.5f}) {
            // Each call has to start again from the unit sphere: the expected radius holds only
            // this call's phase, so shaping that built on the previous result would fail in the
            // second round.
            shape.shape(phase);
            for (const auto [l, m] : points) {
                // The ripple's two phases step once per point, meridian fastest.
                const int step = l * 32 + m;
                // The two sines add up to at most 2 in size, so the large radius stays within 20
                // to 140 and the small one within 10 to 90. It never turns negative, so a length
                // can be compared with it. For l 2, m 3 at phase 0 the step is 67 and the large
                // radius about 120.84.
                const double want = shape.radius + shape.ripple * (std::sin(phase + 0.01 * step) + std::sin(0.2 * step));
                // Storage order is the reverse of ripple order: the point with l 0, m 1 has step 1
                // but index 32, and l 1, m 0 has step 32 but index 1. Mixing the two up fails on
                // these pairs.
                const int n = m * 32 + l;
                const Vec3& p = g_sphere_points[n];
                EXPECT_NEAR(vec3_length(p), want, 1e-3) << "l " << l << " m " << m << " phase " << phase;
                EXPECT_NEAR(p.y / vec3_length(p), g_sphere_unit[n].y, 1e-5) << "along the unit point";
            }
        }
    }
}

// The adds accumulate on the frame, so each test starts from black. The points are parked at z =
// -100, below the limit 1 - 80 = -79, so that only points a test sets itself can light pixels.
class Flares : public ::testing::Test {
protected:
    void SetUp() override {
        build_flare();
        // The fourth byte 0x11 is a marker: the adds must leave it as it is.
        fill_pixels(g_frame.pixels, pixel_word(0, 0, 0, 0x11));
        g_view_dist = 80.0f;
        // Every point far in front of the centre of projection: none drawn.
        for (Vec3& v : g_sphere_turned) v = {0.0f, 0.0f, -100.0f};
    }
};

// An add function with its channel mapping, so that one loop can check each order.
struct FlareOperation {
    const char* name;
    void (*add)(int, int);
    int blue_from, green_from, red_from;  // texel byte each frame channel gets
};
// For the texel (31, 15, 63) the second mapping gives blue 15, green 63 and red 31.
const FlareOperation kFlareOperations[] = {
    {"add_flare_bgr", add_flare_bgr, 0, 1, 2},
    {"add_flare_grb", add_flare_grb, 1, 2, 0},
};

TEST_F(Flares, EveryOtherTexelMappedAndClippedAtEveryEdge) {
    // The corners leave the flare whole, cut it to four columns or four rows, drop its first three
    // rows or first five columns, and put it just off the screen at (-8, -8) and (320, 0). The
    // last pair would overflow a careless corner + 8 or pixel - corner.
    const struct {
        int x, y;
    } corners[] = {{100, 50}, {316, 50}, {50, 196}, {50, -3}, {-5, 10}, {-8, -8}, {320, 0}, {INT_MAX, INT_MIN}};
    for (const FlareOperation& op : kFlareOperations) {
        for (const auto [cx, cy] : corners) {
            fill_pixels(g_frame.pixels, pixel_word(0, 0, 0, 0x11));
            op.add(cx, cy);
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x) {
                    // Widened before subtracting, because y - INT_MIN does not fit an int. The
                    // wide offset is simply 8 or more and counts as outside.
                    const long long k = static_cast<long long>(y) - cy;
                    const long long c = static_cast<long long>(x) - cx;
                    const bool inside = k >= 0 && k < 8 && c >= 0 && c < 8;
                    // The flare covers 8 by 8 pixels and takes every second texel, so offset (2,
                    // 2) shows texel (4, 4) and the last offset, 7, shows texel 14.
                    const std::uint8_t* t = inside ? flare_texel(2 * static_cast<int>(k), 2 * static_cast<int>(c)) : nullptr;
                    const int want[3] = {t ? t[op.blue_from] : 0, t ? t[op.green_from] : 0, t ? t[op.red_from] : 0};
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_EQ(frame_at(x, y, ch), want[ch])
                            << op.name << " corner (" << cx << ", " << cy << ") pixel (" << x << ", " << y << ")";
                    ASSERT_EQ(frame_at(x, y, 3), 0x11);
                }
        }
    }
}

TEST_F(Flares, ChannelOrderOnTheTexelWithDistinctBytes) {
    // Drawn texel (4, 4) is (31, 15, 63), at offset (2, 2) of the flare.
    add_flare_bgr(10, 10);
    EXPECT_EQ(g_frame.pixels[12 * 320 + 12] & 0xFFFFFFu, pixel_word(31, 15, 63));
    // Drawn 90 columns further right so that it does not add onto the first flare. The texel lands
    // at column 100 + 2.
    add_flare_grb(100, 10);
    EXPECT_EQ(g_frame.pixels[12 * 320 + 102] & 0xFFFFFFu, pixel_word(15, 63, 31));
}

TEST_F(Flares, SumsSaturate) {
    fill_pixels(g_frame.pixels, pixel_word(10, 250, 100, 0x11));
    // The first add already passes 255 in each channel (blue 10 + 254 = 264), and the second must
    // hold it there. A sum that wrapped would leave blue at 8 after the first.
    add_flare_bgr(0, 0);
    add_flare_bgr(0, 0);
    // Centre texel (8, 8) = 254 everywhere, at offset (4, 4).
    EXPECT_EQ(g_frame.pixels[4 * 320 + 4], pixel_word(255, 255, 255, 0x11));
    // Texel (0, 0) is black: the corner keeps its value.
    EXPECT_EQ(g_frame.pixels[0], pixel_word(10, 250, 100, 0x11));
}

TEST_F(Flares, PointAtTheOriginCentresTheFlareOnTheScreenCentre) {
    g_sphere_turned[0] = {0.0f, 0.0f, 0.0f};
    // The corner lands at 152 + 80 * x / (z + 80), here 152 + 80 / 1. The point exactly at the
    // limit is skipped, so the comparison has to be strict.
    g_sphere_turned[1] = {1.0f, 0.0f, -79.0f};  // Z = 1 - D: skipped (would land at column 232)
    // With x and y zero the division by z + 80 = 1.5 changes nothing, so the corner is again (152,
    // 92). Depth moves a flare but does not resize it.
    g_sphere_turned[2] = {0.0f, 0.0f, -78.5f};  // just in front: at the origin's place, magnified
    draw_flares_bgr();
    // One flare alone would leave 254 here, so 255 shows that both points were drawn.
    EXPECT_EQ(g_frame.pixels[96 * 320 + 156] & 0xFFFFFFu, pixel_word(255, 255, 255)) << "two centres added";
    EXPECT_EQ(g_frame.pixels[96 * 320 + 232] & 0xFFFFFFu, 0u);
    int lit = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool on = (g_frame.pixels[y * 320 + x] & 0xFFFFFFu) != 0;
            lit += on;
            if (on) {
                EXPECT_TRUE(x >= 152 && x < 160 && y >= 92 && y < 100) << x << ", " << y;
            }
        }
    // The flare's first row and column come from black texels, which leaves 7 by 7 of its 8 by 8
    // pixels. A third flare elsewhere would raise the count.
    EXPECT_EQ(lit, 49) << "the 7x7 lit texels of one flare";
}

TEST_F(Flares, TheSecondSphereUsesTheOtherMapping) {
    // 0.5 * 80 / (60 + 80) is 0.29, and the fraction is dropped. Pixel (154, 94) is then offset
    // (2, 2), the texel with three distinct bytes.
    g_sphere_turned[0] = {0.5f, 0.5f, 60.0f};  // at (152.29, 92.29): corner (152, 92)
    draw_flares_grb();
    EXPECT_EQ(g_frame.pixels[94 * 320 + 154] & 0xFFFFFFu, pixel_word(15, 63, 31));
}

// The strip: texel (t, r) = blue t, green 10 r, red 7, so a frame pixel names
// the strip column and row it came from (the hidden columns 250..255 and rows
// 14..19 included).
class Bands : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything outside the strip gets red 1 instead of 7, so a read past the strip shows in
        // the result.
        fill_pixels(g_prev_frame.pixels, pixel_word(1, 1, 1));
        // The strip lies at the start of the previous frame with a pitch of 256 pixels, not the
        // frame's 320.
        for (int r = 0; r < 20; ++r)
            for (int t = 0; t < 256; ++t) g_prev_frame.pixels[r * 256 + t] = pixel_word(t, 10 * r, 7);
        std::memset(g_frame.pixels, 0, kFrameBytes);
    }
};

TEST_F(Bands, ColumnCShowsStripColumnPhasePlusOnePlusCWrappingAfter249) {
    // Phase 249 starts at strip column 250 % 250 = 0 and wraps again at screen column 250; phase 0
    // starts at column 1 and first wraps at screen column 249.
    for (const int phase : {0, 1, 124, 248, 249}) {
        for (const int row : {100, 182}) {
            std::memset(g_frame.pixels, 0, kFrameBytes);
            add_strip_band(static_cast<std::uint8_t>(phase), row);
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x) {
                    const int r = y - row;
                    const std::uint32_t want =
                        r >= 0 && r < 14 ? pixel_word((phase + 1 + x) % 250, 10 * r, 7) : 0u;
                    ASSERT_EQ(g_frame.pixels[y * 320 + x], want)
                        << "phase " << phase << " row " << row << " pixel (" << x << ", " << y << ")";
                }
        }
    }
}

TEST_F(Bands, RepeatsEvery250PixelsAndMovesLeftOnePixelAPhaseStep) {
    add_strip_band(37, 100);
    // The copy holds only the band's 14 rows, so its row r matches frame row 100 + r.
    std::vector<std::uint32_t> before(g_frame.pixels + 100 * 320, g_frame.pixels + 114 * 320);
    for (int r = 0; r < 14; ++r)
        for (int x = 0; x + 250 < kFrameWidth; ++x)
            EXPECT_EQ(before[r * 320 + x], before[r * 320 + x + 250]) << r << ", " << x;
    std::memset(g_frame.pixels, 0, kFrameBytes);
    // One phase later each pixel shows what its right neighbour showed. The last column is left
    // out, since its new content was off the screen before.
    add_strip_band(38, 100);
    for (int r = 0; r < 14; ++r)
        for (int x = 0; x + 1 < kFrameWidth; ++x)
            EXPECT_EQ(g_frame.pixels[(100 + r) * 320 + x], before[r * 320 + x + 1]) << r << ", " << x;
}

TEST_F(Bands, AddsWithSaturation) {
    fill_pixels(g_frame.pixels, pixel_word(200, 250, 250, 0x11));
    add_strip_band(99, 100);
    // Phase 99 puts strip column 100 at the left edge, so row 0 adds (100, 0, 7): blue and red
    // saturate and green stays 250. Row 5 adds green 50 as well, and row 99 lies just above the
    // band.
    EXPECT_EQ(g_frame.pixels[100 * 320 + 0], pixel_word(255, 250, 255, 0x11));  // column 100, row 0
    EXPECT_EQ(g_frame.pixels[105 * 320 + 0], pixel_word(255, 255, 255, 0x11));
    EXPECT_EQ(g_frame.pixels[99 * 320 + 0], pixel_word(200, 250, 250, 0x11));
}

// The loop pieces with the song position scripted per frame, one tick a frame.
class Scene2 : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before anything runs, because run_scripted tests the position before its first poll;
        // an end position left by another test would stop it at once.
        g_music_pos = 4;
        scene2_setup();
    }
    // The layout drawn at each frame up to frames, and the counters after it.
    std::vector<Scene2Layout> run_scripted(std::uint32_t (*position_at)(int), int frames) {
        std::vector<Scene2Layout> layouts;
        // The end test sees the position polled in the previous frame, so the frame that first
        // polls the end position is still recorded. The frames limit stops scripts that never
        // reach it.
        for (int frame = 0; frame < frames && g_music_pos != scene_end_position(1); ++frame) {
            g_music_pos = position_at(frame);
            // Taken before the tick, so entry i is the layout after i ticks. A counter that
            // reaches 255 in the 255th tick first shows at index 255.
            layouts.push_back(scene2_layout());
            scene2_per_tick();
        }
        return layouts;
    }
    // Returns the first frame with this layout, or -1 if it was never drawn, which the tests also
    // use to show that a layout was skipped.
    static int first(const std::vector<Scene2Layout>& layouts, Scene2Layout layout) {
        for (std::size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i] == layout) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Scene2, SetUpKeepsScene1sPictureAndFillsOnlyTheStripOfThePreviousFrame) {
    fill_pixels(g_picture_b.pixels, pixel_word(1, 2, 3, 4));
    fill_pixels(g_prev_frame.pixels, pixel_word(9, 9, 9, 9));
    // SetUp has already run the set-up once; it runs again here over the marker pictures to show
    // what it writes.
    scene2_setup();
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_picture_b.pixels[i], pixel_word(1, 2, 3, 4)) << i;
    EXPECT_NE(g_prev_frame.pixels[0], pixel_word(9, 9, 9, 9));
    for (int i = 256 * 20; i < kFramePixels; ++i) ASSERT_EQ(g_prev_frame.pixels[i], pixel_word(9, 9, 9, 9)) << i;
    EXPECT_EQ(g_view_dist, 80.0f);
    EXPECT_EQ(g_last_tick, g_ticks.load());
}

TEST_F(Scene2, LayoutsFollowOneAnotherAsTheSongGoesOn) {
    constexpr int kPattern = 576;
    // The scene begins 20 rows into position 4; positions then change every 576 ticks.
    const auto layouts = run_scripted([](int frame) { return static_cast<std::uint32_t>(4 + (frame + 180) / 576); },
                                      20000);
    EXPECT_EQ(layouts[0], Scene2Layout::intro);
    EXPECT_EQ(first(layouts, Scene2Layout::flare_fade_in), 255);
    // flare_level is already 1 after 255 ticks, so it needs 254 more: 255 + 254 = 509.
    EXPECT_EQ(first(layouts, Scene2Layout::main), 509) << "flare_level counts from the tick intro_level reaches 255";
    const int closing = first(layouts, Scene2Layout::closing);
    EXPECT_EQ(closing, 3 * kPattern - 180) << "position 7";
    for (std::size_t i = static_cast<std::size_t>(closing); i < layouts.size(); ++i)
        ASSERT_EQ(layouts[i], Scene2Layout::closing);
    // The frame whose poll first sees position 10 is still drawn; the end
    // test at the top of the next one stops the scene.
    EXPECT_EQ(static_cast<int>(layouts.size()), 6 * kPattern - 180 + 1);
    // Position 8 begins at frame 4 * 576 - 180 = 2124, which leaves over 1100 ticks of darkening,
    // so the counter has to stop at 255.
    EXPECT_EQ(g_scene2.fade_out, 255);
}

TEST_F(Scene2, PositionSevenBeforeTheIntroEndsGivesTheClosingLayoutAtOnce) {
    // At frame 100 the intro has counted only 100 of its 255 ticks, so the position must override
    // the counters. Frames 400 to 409 give the ten ticks at position 8.
    const auto layouts = run_scripted([](int frame) { return frame < 100 ? 4u : frame < 400 ? 7u : 8u; }, 410);
    EXPECT_EQ(first(layouts, Scene2Layout::closing), 100);
    EXPECT_EQ(first(layouts, Scene2Layout::flare_fade_in), -1);
    EXPECT_EQ(first(layouts, Scene2Layout::main), -1);
    EXPECT_EQ(g_scene2.fade_out, 10) << "the darkening starts only at position 8";
}

TEST_F(Scene2, LowerBandRepeatsAfter125TicksAndTheUpperAfter250) {
    // Phases are compared with those the set-up left, not with 0, so the test holds for other
    // starting phases too.
    const Scene2State start = g_scene2;
    for (int tick = 0; tick < 125; ++tick) scene2_per_tick();
    EXPECT_EQ(g_scene2.band_phase_2, start.band_phase_2);
    EXPECT_EQ(g_scene2.band_phase_1, (start.band_phase_1 + 125) % 250);
    for (int tick = 0; tick < 125; ++tick) scene2_per_tick();
    EXPECT_EQ(g_scene2.band_phase_1, start.band_phase_1);
}

// Draws the frame of the layout the state and position give.
std::vector<std::uint32_t> drawn(std::uint32_t position) {
    // The layout depends on the position, so it is set before drawing. No tick is run here, so the
    // comparisons between drawings rest on the counters the test set.
    g_music_pos = position;
    scene2_draw();
    return {g_frame.pixels, g_frame.pixels + kFramePixels};
}

TEST_F(Scene2, ClosingAtPositionSevenShowsFullFlaresOverTheUndarkenedBackground) {
    fill_pixels(g_picture_b.pixels, pixel_word(20, 20, 20));
    g_scene2.intro_level = 100;  // the intro not yet over
    const auto closing = drawn(7);
    // Both counters at 255 give the main layout at position 5, the reference for full flares over
    // a full background.
    g_scene2.intro_level = 255;
    g_scene2.flare_level = 255;
    const auto main = drawn(5);
    EXPECT_EQ(closing, main);
    g_scene2.intro_level = 100;
    EXPECT_NE(drawn(5), main) << "the intro at the same counter would be darker and flareless";
}

TEST_F(Scene2, ClosingFadeTakesEverythingButTheFlares) {
    fill_pixels(g_picture_b.pixels, pixel_word(20, 20, 20));
    g_scene2.fade_out = 255;
    const auto closing = drawn(9);
    // The flares alone: the same draw over black pictures and strip.
    std::memset(g_texture, 0, sizeof g_texture);
    std::memset(g_picture_b.pixels, 0, kFrameBytes);
    std::memset(g_prev_frame.pixels, 0, 256 * 20 * 4);
    // With black sources and no darkening only the flares can light the frame. Equality with the
    // faded frame shows both that the fade removed the rest and that it left the flares alone.
    g_scene2.fade_out = 0;
    EXPECT_EQ(drawn(9), closing);
    int lit = 0;
    for (const std::uint32_t p : closing) lit += (p & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, 2000) << "both spheres drawn";
}

TEST_F(Scene2, IntroAddsTheOverlayAfterTheDarkening) {
    fill_pixels(g_texture, pixel_word(100, 100, 100));
    std::memset(g_prev_frame.pixels, 0, 256 * 20 * 4);
    fill_pixels(g_picture_b.pixels, pixel_word(40, 40, 40));
    g_scene2.intro_level = 0;
    // Level 0 settles the order: the texture goes from 100 to 0 and the 40 is added after it.
    // Darkening the sum of 140 would give 0. Level 200 darkens by 55 and gives 45 + 40 = 85 in
    // either order.
    for (const std::uint32_t p : drawn(4)) ASSERT_EQ(p & 0xFFFFFFu, pixel_word(40, 40, 40));
    g_scene2.intro_level = 200;
    for (const std::uint32_t p : drawn(4)) ASSERT_EQ(p & 0xFFFFFFu, pixel_word(85, 85, 85));
}

TEST_F(Scene2, FlareFadeInDarkensOnlyTheFlares) {
    fill_pixels(g_texture, pixel_word(100, 100, 100));
    std::memset(g_prev_frame.pixels, 0, 256 * 20 * 4);
    fill_pixels(g_picture_b.pixels, pixel_word(20, 20, 20));
    g_scene2.intro_level = 255;
    g_scene2.flare_level = 0;
    // Only the background is left, 100 + 20 in each channel: at level 0 the flares add nothing,
    // and the cleared strip keeps the bands out.
    for (const std::uint32_t p : drawn(5)) ASSERT_EQ(p & 0xFFFFFFu, pixel_word(120, 120, 120));
    // One step below full: darkening the whole frame instead of the flares would leave 119 in the
    // background, which the lower bound of 120 catches.
    g_scene2.flare_level = 254;
    const auto almost = drawn(5);
    g_scene2.flare_level = 255;
    const auto full = drawn(5);
    int darker = 0;
    for (int i = 0; i < kFramePixels; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_GE((almost[i] >> (8 * ch)) & 0xFF, 120u) << "the background stays whole, pixel " << i;
            ASSERT_LE((almost[i] >> (8 * ch)) & 0xFF, (full[i] >> (8 * ch)) & 0xFF) << i;
        }
        // Counts a pixel once, however many of its channels differ.
        darker += almost[i] != full[i];
    }
    EXPECT_GT(darker, 1000) << "one step short of full strength the flares are darker";
}

}  // namespace
