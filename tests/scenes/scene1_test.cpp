// Scene 1: its set-up, its phases driven by a scripted song position, and the
// layers each phase composes, on uniform pictures whose sums are easy to see.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/engine.h"
#include "scenes/scene1_internal.h"
#include "shell/shell_internal.h"
#include "tests/scenes/frame_probe.h"
#include "engine/transform_internal.h"
#include "scenes/mesh_buffers.h"

namespace {

constexpr int kTicksPerPattern = 576;  // 7.68 s at 75 ticks a second

// Runs the scene's loop pieces one tick per frame, the poll seeing
// position_at(frame), until the end test holds; returns the frame at whose top
// it held, or -1 after max_frames.
int run_scripted(std::uint32_t (*position_at)(int), int max_frames) {
    for (int frame = 0; frame < max_frames; ++frame) {
        if (scene1_ended()) return frame;
        g_music_pos = position_at(frame);
        scene1_per_tick();
    }
    return -1;
}

class Scene1 : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_pos = 0;
        scene1_setup();
    }
};

TEST_F(Scene1, SetUpLoadsTheSphereAndStartsBlack) {
    EXPECT_EQ(g_mesh_vertex_count, 130);
    EXPECT_EQ(g_view_dist, 80.0f);
    EXPECT_EQ(g_last_tick, g_ticks.load());
    EXPECT_EQ(g_scene1.fade_in_level, 300);
    // Every vertex on the sphere of radius 184.56 around the eye's target.
    for (int i = 0; i < g_mesh_vertex_count; ++i)
        EXPECT_NEAR(vec3_length(g_verts_a[i]), 184.56f, 0.01f) << "vertex " << i;
    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    scene1_draw();
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_frame.pixels[i] & 0xFFFFFFu, 0u) << "pixel " << i;
}

TEST_F(Scene1, StartFadeLastsSixHundredTicks) {
    for (int tick = 1; tick <= 599; ++tick) scene1_per_tick();
    EXPECT_EQ(g_scene1.fade_in_level, 1);
    scene1_per_tick();
    EXPECT_EQ(g_scene1.fade_in_level, 0);
    for (int tick = 0; tick < 100; ++tick) scene1_per_tick();
    EXPECT_EQ(g_scene1.fade_in_level, 0) << "stays at 0 once the fade value is negative";
}

TEST_F(Scene1, EndsSevenHundredSixtyThreeTicksAfterPositionThreeBegins) {
    const int end = run_scripted([](int frame) { return static_cast<std::uint32_t>(frame / kTicksPerPattern); },
                                 10000);
    // 255 ticks of picture_mix, then second_mix and closing each start in the
    // tick in which the one before reaches 255: 255 + 254 + 254.
    EXPECT_EQ(end - 3 * kTicksPerPattern, 763);
    EXPECT_EQ(g_scene1.sprite_fade, 255);
    EXPECT_EQ(g_scene1.picture_mix, 255);
    EXPECT_EQ(g_scene1.second_mix, 255);
}

TEST_F(Scene1, CountersFollowThePositionOfEachTick) {
    // Position 2 for 100 ticks: only the sprite fade counts.
    for (int tick = 0; tick < 100; ++tick) {
        g_music_pos = 2;
        scene1_per_tick();
    }
    EXPECT_EQ(g_scene1.sprite_fade, 100);
    EXPECT_EQ(g_scene1.picture_mix, 0);
    // Position 3 for 255 ticks: the second mix starts in the last of them.
    for (int tick = 0; tick < 255; ++tick) {
        g_music_pos = 3;
        scene1_per_tick();
    }
    EXPECT_EQ(g_scene1.sprite_fade, 255);
    EXPECT_EQ(g_scene1.picture_mix, 255);
    EXPECT_EQ(g_scene1.second_mix, 1);
    EXPECT_EQ(g_scene1.closing, 0);
}

TEST_F(Scene1, AlreadyPastPositionTwoTheChainStartsAtOnce) {
    const int end = run_scripted([](int) { return 5u; }, 10000);
    EXPECT_EQ(end, 763);
}

TEST_F(Scene1, NeverEndsWhileTheSongStaysBeforePositionThree) {
    EXPECT_EQ(run_scripted([](int frame) { return frame < 500 ? 0u : 2u; }, 5000), -1);
    EXPECT_EQ(g_scene1.sprite_fade, 255);
}

TEST_F(Scene1, TheSphereTurnsAtItsOwnRateOnEachAxis) {
    for (int tick = 0; tick < 1000; ++tick) scene1_per_tick();
    EXPECT_NEAR(g_scene1.angle_x, 4.0f, 1e-3f);
    EXPECT_NEAR(g_scene1.angle_y, 7.0f, 1e-3f);
    EXPECT_NEAR(g_scene1.angle_z, 6.0f, 1e-3f);
}

// The layers of each phase on uniform pictures: g_picture_a 100, g_picture_b
// 50, the flicker picture 0, the sprites already faded out, the last frame
// black; the frame shown is half the composed one (the blend with the last).
struct LayerCase {
    const char* phase;
    std::uint32_t position;
    int picture_mix, second_mix, closing, fade_in_level;
    int composed;  // every colour byte of the frame before the blend
};

class Scene1Layers : public Scene1, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(Scene1Layers, ComposeThePicturesOfThePhase) {
    const LayerCase& c = GetParam();
    fill_pixels(g_picture_a.pixels, pixel_word(100, 100, 100));
    fill_pixels(g_picture_b.pixels, pixel_word(50, 50, 50));
    std::memset(g_texture, 0, sizeof g_texture);
    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    g_scene1.sprite_fade = 255;
    g_scene1.picture_mix = c.picture_mix;
    g_scene1.second_mix = c.second_mix;
    g_scene1.closing = c.closing;
    g_scene1.fade_in_level = c.fade_in_level;
    g_music_pos = c.position;
    scene1_draw();
    const int shown = c.composed / 2;
    for (int i = 0; i < kFramePixels; ++i)
        ASSERT_EQ(g_frame.pixels[i] & 0xFFFFFFu, pixel_word(shown, shown, shown)) << c.phase << " pixel " << i;
    EXPECT_EQ(std::memcmp(g_prev_frame.pixels, g_frame.pixels, kFrameBytes), 0) << "the frame is kept for the trail";
}

INSTANTIATE_TEST_SUITE_P(
    Phases, Scene1Layers,
    ::testing::Values(LayerCase{"flicker gives way to a", 3, 200, 0, 0, 0, 100 - 55},
                      LayerCase{"a alone", 3, 255, 0, 0, 0, 100},
                      LayerCase{"b fading in over a", 3, 255, 230, 0, 0, 100 + 25},
                      LayerCase{"a and b at full", 3, 255, 255, 0, 0, 150},
                      LayerCase{"a fading out of the sum", 4, 255, 255, 60, 0, 50 + 40},
                      LayerCase{"b alone", 9, 255, 255, 255, 0, 50},
                      LayerCase{"b under the start fade", 3, 255, 255, 255, 20, 30},
                      LayerCase{"no layer before position 3", 1, 255, 255, 255, 0, 0}),
    [](const ::testing::TestParamInfo<LayerCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(Scene1, PositionTwoFlickersAtFullStrengthOverTheStartFade) {
    fill_pixels(g_texture, pixel_word(200, 200, 200));
    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    g_scene1.fade_in_level = 300;
    g_scene1.sprite_fade = 255;
    g_music_pos = 2;
    scene1_draw();
    // Each row is the picture darkened by its own amount 0..127, then halved.
    std::set<int> levels;
    for (int y = 0; y < kFrameHeight; ++y) {
        const int level = frame_at(0, y, 0);
        levels.insert(level);
        EXPECT_GE(level, (200 - 127) / 2);
        EXPECT_LE(level, 100);
        for (int x = 0; x < kFrameWidth; ++x)
            for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(frame_at(x, y, ch), level) << "row " << y;
    }
    EXPECT_GT(levels.size(), 20u) << "rows darkened by different amounts";
}

TEST_F(Scene1, FromPositionThreeThePicturesCoverTheSprites) {
    std::memset(g_texture, 0, sizeof g_texture);
    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    g_scene1.fade_in_level = 0;
    g_music_pos = 1;
    scene1_draw();
    int lit = 0;
    for (int i = 0; i < kFramePixels; ++i) lit += (g_frame.pixels[i] & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, 1000) << "the sprites show before position 3";

    std::memset(g_prev_frame.pixels, 0, kFrameBytes);
    g_music_pos = 3;  // picture_mix 0: g_picture_a darkened to nothing, the flicker picture black
    scene1_draw();
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_frame.pixels[i] & 0xFFFFFFu, 0u) << "pixel " << i;
}

}  // namespace
