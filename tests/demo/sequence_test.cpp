// The scene sequence: the table's order, end positions and names, what a scene
// leaves for the next, the tick clock each scene starts with, and the end of
// the demo after the scene in which a key was pressed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "demo/demo.h"
#include "platform/dos/dos_port.h"
#include "platform/port/port.h"
#include "shell/shell_internal.h"
#include "tests/support/playing_song.h"

namespace {

const int kScenes = g_timeline_scenes.count;

class Sequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_playing_song());
        g_quit = 0;
    }
    void TearDown() override { music_reset(); }
};

TEST(SceneTable, EachSceneOnTheSongEndsWhereTheNextBegins) {
    ASSERT_GT(kScenes, 0);
    EXPECT_EQ(g_demo_scenes[0].start_position, 0u);
    for (int i = 0; i < kScenes; ++i) {
        const DemoScene& scene = g_demo_scenes[i];
        EXPECT_NE(scene.setup, nullptr) << i;
        EXPECT_NE(scene.steps.draw, nullptr) << i;
        EXPECT_NE(scene.steps.per_tick, nullptr) << i;
        if (i + 1 < kScenes) {
            EXPECT_EQ(scene_end_position(i), g_demo_scenes[i + 1].start_position) << i;
        }
    }
    EXPECT_NE(g_demo_scenes[kScenes - 1].steps.ended, nullptr) << "no scene follows the last to end it";
    // Only scene 1 presents twice.
    for (int i = 1; i < kScenes; ++i) EXPECT_EQ(g_demo_scenes[i].steps.after_catch_up, nullptr) << i;
}

// The platform reads the table's names through the timeline: one for each
// scene, each its own, short enough for a line of the usage.
TEST(SceneTable, TheTimelineNamesEveryScene) {
    std::set<std::string> seen;
    for (int i = 0; i < kScenes; ++i) {
        EXPECT_EQ(g_timeline_scenes.names[i], g_demo_scenes[i].name) << i;
        const std::size_t length = std::strlen(g_demo_scenes[i].name);
        EXPECT_TRUE(length > 0 && length <= 50) << i;
        EXPECT_TRUE(seen.insert(g_demo_scenes[i].name).second) << "two scenes named " << g_demo_scenes[i].name;
    }
}

// The README's list of the scenes follows the table: one numbered item for
// each scene, in its order, opening with its name.
TEST(SceneTable, TheReadmeListsTheScenesOfTheTable) {
    std::ifstream in(RETRACE_SOURCE_DIR "/README.md");
    const std::string readme(std::istreambuf_iterator<char>(in), {});
    const std::size_t from = readme.find("\n## The scenes\n");
    ASSERT_NE(from, std::string::npos);
    const std::string section = readme.substr(from, readme.find("\n## ", from + 1) - from);
    const std::regex item(R"re(\n(\d+)\. \*\*([^*]+)\*\*: )re");
    int n = 0;
    for (std::sregex_iterator it(section.begin(), section.end(), item), end; it != end; ++it, ++n) {
        ASSERT_LT(n, kScenes) << "the README lists more scenes than the table";
        EXPECT_EQ(std::stoi((*it)[1]), n + 1);
        EXPECT_EQ((*it)[2], g_demo_scenes[n].name) << "scene " << n + 1;
    }
    EXPECT_EQ(n, kScenes);
}

// What a scene leaves for the next, a run in a window that starts with the
// next one has made ready: the row names a buffer only with a way to fill it, and that
// way fills it.
TEST(SceneTable, WhatASceneLeavesIsMadeReadyForARunThatStartsAfterIt) {
    int leftovers = 0;
    for (int i = 0; i < kScenes; ++i) {
        const SceneLeftover& left = g_demo_scenes[i].leaves;
        EXPECT_EQ(left.buffer == nullptr, left.make_ready == nullptr) << i;
        if (!left.buffer) continue;
        ++leftovers;
        EXPECT_LT(i + 1, kScenes) << "the last scene has no next to leave anything to";
        FrameBuffer& buffer = *left.buffer;
        std::fill(std::begin(buffer.pixels), std::end(buffer.pixels), 0u);
        left.make_ready();
        EXPECT_TRUE(std::any_of(std::begin(buffer.pixels), std::end(buffer.pixels), [](std::uint32_t p) { return p != 0; }))
            << "scene " << i + 1 << " leaves its buffer empty";
    }
    // Scene 2 adds scene 1's title picture: a row without it would start a
    // run at scene 2 without the picture.
    EXPECT_EQ(leftovers, 1);
}

TEST_F(Sequence, ScenesWithoutARestartKeepTheTickClock) {
    // Scenes 1 to 3 restart the clock in their set-up; 4 to 8 do not. Each
    // returns at once here, its end already holding.
    for (int i = 1; i < kScenes; ++i) {
        const DemoScene& scene = g_demo_scenes[i];
        g_ticks = 5000;
        g_last_tick = 4000;
        g_music_pos = scene_waits_for(i).position;
        g_music_row = scene_waits_for(i).row;
        scene.setup();
        run_scene_loop(scene.steps, scene_end_position(i), LoopEntry::top, [] { return false; });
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
