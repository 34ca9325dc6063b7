// Scene 8 as the end of the program: `./retrace --headless --start-scene 8`
// from the build folder plays it to row 50 of position 29 and exits 0, in
// every display format; a key during it ends the run at the end of that frame.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/run_command.h"

namespace {

using RunResult = CommandResult;

RunResult run(const std::string& keys, const std::string& arguments) {
    return run_command(std::string("cd '") + RETRACE_BINARY_DIR + "' && printf '" + keys + "' | ./retrace " +
                       arguments + " 2>&1");
}

TEST(Scene8Run, PlaysToRow50OfPosition29AndExitsZeroInEveryFormat) {
    const std::regex line(R"(scene 8 first_tick (\d+) last_tick (\d+) frames (\d+) end_pos 29 end_row 50 name "tower of cubes"\n)");
    for (const char* key : {"1", "2", "3", "4", "5"}) {
        const RunResult r = run(std::string("\\r") + key, "--headless --timeline --start-scene 8");
        EXPECT_EQ(r.status, 0) << key << r.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.output, m, line)) << key << r.output;
        // Position 28 and 50 rows of 29 at 9 ticks a row and 75 ticks a second.
        EXPECT_NEAR(std::stod(m[2]) - std::stod(m[1]), (64 + 50) * 9, 10) << key;
        EXPECT_GT(std::stoul(m[3]), 1000u) << key;
        EXPECT_EQ(r.output.find("scene 7"), std::string::npos) << key;
    }
}

TEST(Scene8Run, AKeyDuringTheSceneEndsTheRunAtTheEndOfThatFrameWithStatusZero) {
    const RunResult r = run("\\r1x", "--headless --timeline --start-scene 8");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::regex_search(r.output, std::regex(R"(scene 8 first_tick \d+ last_tick \d+ frames 1 end_pos )")))
        << r.output;
}

}  // namespace
