// The player's overlay: what it says, and when it says nothing; and the
// window's font, which must draw every sign the overlay writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/overlay_font.h"
#include "platform/port/player.h"

namespace {

const char* const kNames[] = {"one", "two", "ring split by colour and dither"};
const TimelineScenes kScenes = {3, kNames};

TEST(PlayerOverlay, SaysTheTimeTheSceneAndTheSongOrNothing) {
    const TimelinePoint point{12225, {21, 15, 2}, 3};
    EXPECT_TRUE(player_overlay({point, false, false, false, false}, kScenes).empty());
    EXPECT_EQ(player_overlay({point, true, true, false, false}, kScenes),
              (std::vector<std::string>{"2:43.00  PAUSED", "SCENE 3 ring split by colour and dither", "POSITION 21  ROW 15"}));
    EXPECT_EQ(player_overlay({{75 * 61 + 1, {0, 0, 0}, 1}, true, false, true, false}, kScenes).front(), "1:01.01  MUTED");
    // Help lists the keys above where the run is.
    const std::vector<std::string> help = player_overlay({point, false, false, false, true}, kScenes);
    ASSERT_GT(help.size(), 3u);
    EXPECT_EQ(help.back(), "POSITION 21  ROW 15");
    EXPECT_EQ(help.front().rfind("SPACE", 0), 0u);
}

// Every sign of the overlay's lines has a glyph (a blank one only for a space).
TEST(PlayerOverlay, TheFontDrawsEverySignItWrites) {
    std::string text = "0123456789:.-()[]?,+ ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const std::string& line : player_overlay({{0, {0, 0, 0}, 3}, true, true, true, true}, kScenes)) text += line;
    for (char c : text) {
        int drawn = 0;
        for (int r = 0; r < kGlyphHeight; ++r) drawn += overlay_glyph_row(c, r) != 0;
        EXPECT_EQ(drawn == 0, c == ' ') << "'" << c << "'";
    }
}

TEST(PlayerKeys, TheWindowsKeysAreThePlayersOrItsOwn) {
    EXPECT_EQ(player_key_of(WindowKey::shift_left), PlayerKey::shift_left);
    EXPECT_EQ(player_key_of(WindowKey::page_down), PlayerKey::next_scene);
    EXPECT_EQ(player_key_of(WindowKey::quit), PlayerKey::quit);
    EXPECT_FALSE(player_key_of(WindowKey::fullscreen));
    EXPECT_FALSE(player_key_of(WindowKey::help));
    // Paused, the arrows step; playing, they skip five seconds.
    const TimelinePoint point{1000, {2, 0, 0}, 1};
    const PlayerPress right{0, PlayerKey::right, {}}, left{0, PlayerKey::left, {}};
    EXPECT_TRUE(player_action(right, true, 990, point, 8).step_forward);
    EXPECT_EQ(player_action(left, true, 990, point, 8).target.kind, SeekTarget::Kind::scanout);
    EXPECT_EQ(player_action(left, true, 990, point, 8).target.value, 989u);
    EXPECT_EQ(player_action(left, false, 990, point, 8).target.value, 625u);
    EXPECT_EQ(player_action(right, false, 990, point, 8).target.value, 1375u);
    // The last scene has no next one.
    EXPECT_FALSE(player_action({0, PlayerKey::next_scene, {}}, false, 990, {1000, {2, 0, 0}, 8}, 8).seek);
}

}  // namespace
