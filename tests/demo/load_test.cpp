// A real-time run (the SDL backend on its dummy video and audio drivers, the
// kit's timer and mixer threads) with every core kept busy by this test: the
// scenes still end on their song positions, and the tick clock keeps to the
// wall clock.

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_command.h"

namespace {

TEST(UnderLoad, ScenesEndOnTheirRowsAndTheTicksKeepTime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "timing is the release build's to show; a sanitizer slows every frame many times over";
#endif
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        load.emplace_back([&stop] {
            volatile unsigned spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });

    const std::string command = std::string("cd '") + RETRACE_BINARY_DIR +
                                "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./retrace --sound device --format 1"
                                " --start-scene 7 --timeline --stats </dev/null 2>&1";
    const CommandResult run = run_command(command);
    const std::string& out = run.output;
    stop = true;
    for (std::thread& t : load) t.join();

    ASSERT_EQ(run.status, 0) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(scene 7 .* end_pos (\d+) end_row (\d+))"))) << out;
    EXPECT_EQ(m[1], "28");
    EXPECT_LE(std::stoi(m[2]), 1) << "scene 7 ended late";
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(scene 8 .* end_pos (\d+) end_row (\d+))"))) << out;
    EXPECT_EQ(m[1], "29");
    EXPECT_GE(std::stoi(m[2]), 50);
    EXPECT_LE(std::stoi(m[2]), 51) << "scene 8 ended late";
    // The menu fixes 75 ticks a second, or 70 where the display's rate is unknown.
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(ticks per second of wall time: ([0-9.]+))"))) << out;
    const double rate = std::stod(m[1]);
    const double expected = out.find("Warning! Windows detected!!!") != std::string::npos ? 70.0 : 75.0;
    EXPECT_NEAR(rate, expected, expected * 0.001) << out;
}

}  // namespace
