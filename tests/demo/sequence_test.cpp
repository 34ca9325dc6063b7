// The scene sequence: the table's order and end positions, the tick clock
// each scene starts with, and the end of the demo after the scene in which a
// key was pressed.

#include <gtest/gtest.h>

#include "demo/demo.h"
#include "platform/dos/dos_internal.h"
#include "platform/port/port.h"
#include "scenes/scene8.h"
#include "shell/shell_internal.h"
#include "tests/support/playing_song.h"

namespace {

class Sequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_playing_song());
        g_quit = 0;
    }
    void TearDown() override { music_reset(); }
};

TEST(SceneTable, EachSceneOnTheSongEndsWhereTheNextBegins) {
    EXPECT_EQ(g_demo_scenes[0].start_position, 0u);
    for (int i = 0; i < kSceneCount; ++i) {
        const DemoScene& scene = g_demo_scenes[i];
        EXPECT_NE(scene.setup, nullptr) << i;
        EXPECT_NE(scene.steps.draw, nullptr) << i;
        EXPECT_NE(scene.steps.per_tick, nullptr) << i;
        if (i + 1 < kSceneCount) {
            EXPECT_EQ(scene_end_position(i), g_demo_scenes[i + 1].start_position) << i;
        }
    }
    EXPECT_NE(g_demo_scenes[kSceneCount - 1].steps.ended, nullptr) << "no scene follows the last to end it";
    // Only scene 1 presents twice, and only scene 2 needs anything of an
    // earlier scene when a run starts with it.
    for (int i = 1; i < kSceneCount; ++i) EXPECT_EQ(g_demo_scenes[i].steps.after_catch_up, nullptr) << i;
    for (int i = 0; i < kSceneCount; ++i) EXPECT_EQ(g_demo_scenes[i].prepare_as_first != nullptr, i == 1) << i;
}

TEST_F(Sequence, ScenesWithoutARestartKeepTheTickClock) {
    // Scenes 1 to 3 restart the clock in their set-up; 4 to 8 do not. Each
    // returns at once here, its end already holding.
    for (int i = 1; i < kSceneCount; ++i) {
        const DemoScene& scene = g_demo_scenes[i];
        g_ticks = 5000;
        g_last_tick = 4000;
        g_music_pos = i + 1 < kSceneCount ? scene_end_position(i) : kScene8FadePosition;
        g_music_row = kScene8EndRow;
        scene.setup();
        run_scene_loop(scene.steps, scene_end_position(i));
        EXPECT_EQ(g_last_tick, i <= 2 ? 5000u : 4000u) << "scene " << i + 1;
    }
}

TEST_F(Sequence, RunDemoStopsAfterTheSceneInWhichAKeyWasPressed) {
    keyboard_type("k");
    const std::uint64_t scanouts = port_scanout_count();
    run_demo();
    EXPECT_EQ(g_quit, 1);
    EXPECT_EQ(port_scanout_count() - scanouts, 1u);
}

}  // namespace
