// The scene loop and its catch-up rule, its end on the song, and the tick
// callback.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_port.h"
#include "platform/port/port.h"
#include "shell/shell_internal.h"
#include "tests/support/playing_song.h"

namespace {

// An end position the song of these tests never reaches.
constexpr std::uint32_t kNever = 1000;

// What a scene under test does, for the steps to report into.
struct Probe {
    std::vector<std::string> log;
    int frames = 0;
    int updates = 0;
    int ticks_per_frame = 0;  // the timer's ticks while a frame draws
    int stop_after = 1;
};
Probe probe;

bool probe_ended() {
    probe.log.push_back("end test");
    return probe.frames >= probe.stop_after;
}
void probe_draw() {
    probe.log.push_back("draw");
    ++probe.frames;
    g_ticks += static_cast<std::uint32_t>(probe.ticks_per_frame);
}
void probe_update() {
    probe.log.push_back("update");
    ++probe.updates;
}
void probe_second_present() { probe.log.push_back("second present"); }
bool never_leave() { return false; }
int frames_before_leaving = 0;
bool leave_after_frames() { return --frames_before_leaving < 0; }

class SceneLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_playing_song());
        probe = Probe{};
        g_ticks = 1000;
        g_last_tick = 1000;
        g_quit = 0;
        g_music_pos = 0;
        g_music_row = 0;
    }
    void TearDown() override { music_reset(); }
};

TEST_F(SceneLoop, StepsRunInTheirOrder) {
    probe.stop_after = 2;
    probe.ticks_per_frame = 1;
    const std::uint64_t scanouts = port_scanout_count();
    run_scene_loop({probe_ended, probe_draw, probe_update, probe_second_present}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"end test", "draw", "update", "second present", "end test",
                                                   "draw", "update", "second present", "end test"}));
    EXPECT_EQ(port_scanout_count() - scanouts, 2u);  // one retrace wait per frame
    EXPECT_EQ(g_quit, 0);
}

TEST_F(SceneLoop, SeveralTicksInOneFrameRunTheUpdateSeveralTimes) {
    probe.ticks_per_frame = 3;
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.updates, 3);
    EXPECT_EQ(g_last_tick, 1003u);
    EXPECT_EQ(g_elapsed_ticks, 0u);
}

TEST_F(SceneLoop, AFrameShorterThanATickRunsNoUpdate) {
    probe.stop_after = 3;
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.frames, 3);
    EXPECT_EQ(probe.updates, 0);
}

TEST_F(SceneLoop, TheFirstCatchUpCountsFromThePreviousSceneUnlessRestarted) {
    g_ticks = 1030;  // ticks spent since the previous scene's last catch-up
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.updates, 30);

    probe = Probe{};
    g_ticks = 1080;
    restart_tick_clock();
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.updates, 0);
}

TEST_F(SceneLoop, ASceneWhoseEndAlreadyHoldsReturnsBeforeItDraws) {
    probe.stop_after = 0;
    const std::uint64_t scanouts = port_scanout_count();
    g_music_pos = 7;
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.frames, 0);
    EXPECT_EQ(port_scanout_count(), scanouts);
    EXPECT_EQ(g_music_pos, 7u);  // not even polled
}

TEST_F(SceneLoop, AKeyEndsTheSceneAtTheEndOfThatFrameAndIsNotRead) {
    probe.stop_after = 1000;
    probe.ticks_per_frame = 2;
    keyboard_type("k");
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.frames, 1);
    EXPECT_EQ(probe.updates, 2);  // the catch-up of that frame still ran
    EXPECT_EQ(g_quit, 1);
    EXPECT_TRUE(keyboard_key_waiting());
}

TEST_F(SceneLoop, ThePollCopiesPositionAndRow) {
    for (int i = 0; i < 75 * 9; ++i) port_scanout();  // about a pattern and a bit
    poll_play_status();
    EXPECT_EQ(g_music_pos, g_play_status.position);
    EXPECT_EQ(g_music_row, g_play_status.row);
    EXPECT_EQ(g_music_pos, 1u);
}

TEST_F(SceneLoop, WithoutAnEndTestTheSceneEndsWhenThePollHasSeenItsEndPosition) {
    probe.stop_after = 1000;
    // The poll moves g_music_pos to the song's position; the frame that first
    // sees the end position is still drawn, the next end test stops.
    for (int i = 0; i < 75 * 9; ++i) port_scanout();  // the song stands in position 1
    run_scene_loop({nullptr, probe_draw, probe_update, nullptr}, 1, LoopEntry::top, never_leave);
    EXPECT_EQ(probe.frames, 1);
    EXPECT_EQ(g_music_pos, 1u);
    EXPECT_EQ(g_quit, 0);
}

TEST(TickCallback, AddsOne) {
    g_ticks = 0xFFFFFFFFu;
    tick_callback();
    EXPECT_EQ(g_ticks.load(), 0u);  // a 32-bit word: wraps
    tick_callback();
    EXPECT_EQ(g_ticks.load(), 1u);
}

// A loop the platform brought back to a frame already drawn begins at its
// wait for the retrace: no end test and no drawing before it; and it stops at
// the end of the frame at which the platform asks it to.
TEST_F(SceneLoop, EnteredAtTheRetraceItFinishesThatFrameFirstAndLeavesWhenAsked) {
    probe.stop_after = 100;
    probe.ticks_per_frame = 1;
    frames_before_leaving = 1;
    const std::uint64_t scanouts = port_scanout_count();
    run_scene_loop({probe_ended, probe_draw, probe_update, nullptr}, kNever, LoopEntry::retrace, leave_after_frames);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"end test", "draw", "update"}));
    EXPECT_EQ(port_scanout_count() - scanouts, 2u) << "the frame brought back and one more";
    EXPECT_EQ(g_quit, 0);
}

}  // namespace
