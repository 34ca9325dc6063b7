// Exact starts and seeks, held to a whole run: every picture a run shows after
// --start-at or a scripted seek, pause or step is the picture a run from the
// start shows at the same scan-out, with the same tick and the same song
// position, row and tick within the row; only the order and the repeats
// differ. The whole run's frame log is the reference, one per format.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"

namespace {

// One line of --frame-log.
struct Shown {
    std::uint64_t shown = 0;  // the pictures shown before it
    std::uint64_t scanout = 0;
    std::string rest;  // tick, position, row, tick in row, picture hash
};

std::vector<Shown> read_log(const std::string& path) {
    std::ifstream in(path);
    std::vector<Shown> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Shown s;
        fields >> s.shown >> s.scanout;
        std::getline(fields, s.rest);
        lines.push_back(s);
    }
    return lines;
}

std::string log_path(const std::string& name) { return std::string("/tmp/retrace-seek-") + std::to_string(getpid()) + "-" + name; }

// Runs the binary in one format with these options and a frame log:
// headless, or in a player's window on SDL's dummy driver.
std::vector<Shown> shown_by(const char* format, const std::string& options, std::string* output = nullptr,
                            bool window = false) {
    const std::string log = log_path("run.log");
    const std::string how = window ? "SDL_VIDEODRIVER=dummy ./retrace --player --sound none" : "./retrace --headless --sound offline";
    const CommandResult r = run_command(std::string("cd '") + RETRACE_BINARY_DIR + "' && " + how + " --format " +
                                        format + " --frame-log '" + log + "' " + options + " </dev/null 2>&1");
    EXPECT_EQ(r.status, 0) << options << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
    if (output) *output = r.output;
    std::vector<Shown> lines = read_log(log);
    std::remove(log.c_str());
    return lines;
}

// The whole run of a format: its scan-outs from 1 on, in order.
const std::vector<Shown>& whole_run(const char* format) {
    static std::map<std::string, std::vector<Shown>> runs;
    auto& run = runs[format];
    if (run.empty()) run = shown_by(format, "");
    return run;
}

// Every picture shown is the whole run's at its scan-out.
void expect_as_in_whole_run(const char* format, const std::vector<Shown>& shown, const std::string& what) {
    const std::vector<Shown>& whole = whole_run(format);
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        ASSERT_TRUE(s.scanout >= 1 && s.scanout <= whole.size()) << what << ": picture " << i;
        if (s.rest != whole[s.scanout - 1].rest && ++wrong <= 3)
            ADD_FAILURE() << what << ": picture " << i << " (scan-out " << s.scanout << ") shows" << s.rest
                          << ", a whole run" << whole[s.scanout - 1].rest;
    }
}

std::uint64_t first_scanout_at_tick(const char* format, std::uint32_t tick) {
    for (const Shown& s : whole_run(format)) {
        std::istringstream fields(s.rest);
        std::uint32_t t;
        fields >> t;
        if (t >= tick) return s.scanout;
    }
    return 0;
}

// The targets: each scene's first tick, the middle of some, both sides of a
// darkening of scene 6 (whose row once fell a tick apart in a start there),
// the flash of scene 4 at song position 14, and the last tick.
struct Target {
    const char* when;
    const char* what;
};
const Target kTargets[] = {
    {"0", "scene 1's first tick"},        {"2492", "scene 2's first tick"},  {"5762", "scene 3's first tick"},
    {"8066", "scene 4's first tick"},     {"11522", "scene 5's first tick"}, {"12674", "scene 6's first tick"},
    {"13826", "scene 7's first tick"},    {"16130", "scene 8's first tick"}, {"1000", "the middle of scene 1"},
    {"9800", "the middle of scene 4"},    {"15000", "the middle of scene 7"}, {"13781", "before a darkening of scene 6"},
    {"13795", "after a darkening of scene 6"}, {"p14", "the flash at song position 14"},
    {"p6:32", "row 32 of song position 6"}, {"3:48.75", "the last tick, as a time"},
};
constexpr std::uint64_t kFrames = 300;

class Seek : public ::testing::TestWithParam<const char*> {};  // the display format

// Started at each target, the run shows from the whole run's first scan-out
// there on, 300 pictures or to the end, each as the whole run shows it. One
// run then seeks to the same targets, forwards through the list and then
// backwards, 300 pictures after each: each seek lands where the start did,
// every picture is the whole run's, and the timeline marks every seek.
TEST_P(Seek, EachTargetByAStartAndByASeekIsWhereAWholeRunIs) {
    const char* format = GetParam();
    std::map<std::string, std::uint64_t> started_at;
    for (const Target& t : kTargets) {
        const std::vector<Shown> shown = shown_by(format, std::string("--start-at ") + t.when);
        ASSERT_FALSE(shown.empty()) << t.what;
        const std::vector<Shown> first(shown.begin(), shown.begin() + std::min<std::size_t>(kFrames, shown.size()));
        for (std::size_t i = 1; i < first.size(); ++i) EXPECT_EQ(first[i].scanout, first[0].scanout + i) << t.what;
        EXPECT_TRUE(first.size() == kFrames || first.back().scanout == whole_run(format).size()) << t.what;
        expect_as_in_whole_run(format, first, t.what);
        started_at[t.when] = first.front().scanout;
    }
    EXPECT_EQ(started_at["5762"], first_scanout_at_tick(format, 5762));
    EXPECT_EQ(started_at["3:48.75"], whole_run(format).size()) << "the last tick is the last scan-out";

    // The last tick comes last, as the run ends there.
    std::vector<const Target*> order;
    const std::size_t before_last = std::size(kTargets) - 1;
    for (std::size_t i = 0; i < before_last; ++i) order.push_back(&kTargets[i]);
    for (std::size_t i = before_last; i-- > 0;) order.push_back(&kTargets[i]);
    order.push_back(&kTargets[before_last]);
    std::string presses;
    for (std::size_t i = 0; i < order.size(); ++i)
        presses += " --press-at " + std::to_string((i + 1) * kFrames) + ":seek=" + order[i]->when;
    std::string output;
    const std::vector<Shown> shown = shown_by(format, "--timeline" + presses, &output);
    ASSERT_GE(shown.size(), order.size() * kFrames + 1);
    expect_as_in_whole_run(format, shown, "a run with seeks");
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(shown[(i + 1) * kFrames].scanout, started_at[order[i]->when]) << "seek " << i << " to " << order[i]->what;
    std::size_t seeks = 0;
    for (std::size_t at = output.find("\nseek from_tick "); at != std::string::npos;
         at = output.find("\nseek from_tick ", at + 1))
        ++seeks;
    EXPECT_EQ(seeks, order.size()) << output;
}

// A start the run never comes to shows nothing and says so; a frame log
// that cannot be written fails the run.
TEST(StartAt, ATargetPastTheEndIsNamedAndALogThatCannotBeWrittenFails) {
    std::string output;
    EXPECT_TRUE(shown_by("1", "--start-at 99999", &output).empty());
    EXPECT_NE(output.find("retrace: warning: the run ended before it came to tick 99999\n"), std::string::npos) << output;
    const CommandResult full = run_command(std::string("cd '") + RETRACE_BINARY_DIR +
                                           "' && ./retrace --headless --sound offline --format 1 --start-at 17100 "
                                           "--frame-log /dev/full </dev/null 2>&1");
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("retrace: cannot write the frame log /dev/full"), std::string::npos) << full.output;
}

INSTANTIATE_TEST_SUITE_P(Formats, Seek, ::testing::Values("1", "5"),
                         [](const ::testing::TestParamInfo<const char*>& f) {
                             return std::string(f.param[0] == '1' ? "Bits32" : "Grey");
                         });

// Paused for 40 scan-outs, the run shows the picture of the pause 40 times
// more and then goes on as if it had not paused; stepping back and forth
// shows the scan-outs stepped to, each as the whole run shows it.
TEST(Pause, PausingAndSteppingShowTheSameFramesOnlyLater) {
    const std::vector<Shown> paused = shown_by("1", "--press-at 1000:space --press-at 1040:space --key-at 2000");
    ASSERT_GT(paused.size(), 1100u);
    for (std::size_t i = 999; i < 1040; ++i) EXPECT_EQ(paused[i].scanout, paused[999].scanout) << i;
    for (std::size_t i = 1040; i < paused.size(); ++i) EXPECT_EQ(paused[i].scanout, paused[i - 1].scanout + 1) << i;
    expect_as_in_whole_run("1", paused, "a paused run");

    const std::vector<Shown> stepped = shown_by(
        "1", "--start-at 13700 --press-at 10:space --press-at 11:left --press-at 12:left --press-at 13:left "
             "--press-at 14:right --press-at 15:right --press-at 16:space --key-at 13800");
    ASSERT_GT(stepped.size(), 20u);
    const std::uint64_t s = stepped[9].scanout;
    const std::uint64_t expected[] = {s, s - 1, s - 2, s - 3, s - 2, s - 1, s};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(stepped[10 + i].scanout, expected[i]) << i;
    EXPECT_EQ(stepped[17].scanout, s + 1) << "resumed where the steps left it";
    expect_as_in_whole_run("1", stepped, "a run stepped back and forth");
}

// The player's other keys: five seconds and a song position each way, the
// scenes, the start.
TEST(Pause, ThePlayersKeysLandOnTheirTargets) {
    const std::vector<Shown> shown = shown_by(
        "1", "--start-at 9000 --press-at 10:left --press-at 20:right --press-at 30:shift+right --press-at 40:shift+left "
             "--press-at 50:pagedown --press-at 60:pageup --press-at 70:home --key-at 11600");
    ASSERT_GT(shown.size(), 80u);
    expect_as_in_whole_run("1", shown, "the player's keys");
    const auto tick_of = [&](std::size_t i) { return std::stoul(shown[i].rest); };
    EXPECT_EQ(tick_of(10), tick_of(9) - 375) << "five seconds back";
    EXPECT_EQ(tick_of(20), tick_of(19) + 375) << "five seconds on";
    // A scene's first picture is at the first tick after the one it starts at.
    EXPECT_EQ(shown[50].scanout, first_scanout_at_tick("1", 11522 + 1)) << "the next scene, 5";
    EXPECT_EQ(shown[60].scanout, first_scanout_at_tick("1", 8066 + 1)) << "the scene before, 4";
    EXPECT_EQ(shown[70].scanout, whole_run("1").front().scanout) << "home is the first frame";
}

// A player's window keeps the simulated display's clock: its pictures,
// pauses and seeks are those of a headless run, and Esc (here scripted)
// ends it.
TEST(PlayerWindow, PausesAndSeeksShowWhatAWholeRunShows) {
    std::string output;
    const std::vector<Shown> shown =
        shown_by("1", "--timeline --start-at 13700 --press-at 20:space --press-at 30:left --press-at 31:left "
                      "--press-at 40:space --press-at 60:seek=5000 --press-at 160:quit", &output, true);
    ASSERT_EQ(shown.size(), 160u) << output;
    expect_as_in_whole_run("1", shown, "a player's window");
    EXPECT_EQ(shown[30].scanout, shown[29].scanout - 1);
    EXPECT_EQ(shown[60].scanout, first_scanout_at_tick("1", 5000));
    EXPECT_NE(output.find("\nseek from_tick 13737 to_tick 5000\n"), std::string::npos) << output;
}

// A run that loops shows a second of black after the last scene and then the
// demo from its start, as a whole run shows it.
TEST(PlayerWindow, ALoopPlaysFromTheStartAfterASecondOfBlack) {
    const std::vector<Shown> shown = shown_by("1", "--loop --start-at 17100 --press-at 300:quit");
    const std::vector<Shown>& whole = whole_run("1");
    std::size_t again = 1;
    while (again < shown.size() && shown[again].scanout > shown[again - 1].scanout) ++again;
    ASSERT_LT(again + 10, shown.size());
    EXPECT_EQ(shown[again - 1].scanout, whole.size()) << "the first pass played to the end";
    EXPECT_EQ(shown[again].scanout, whole.front().scanout) << "the start again";
    EXPECT_EQ(shown[again].shown - shown[again - 1].shown, 1u + 75u) << "a second of black between";
    expect_as_in_whole_run("1", shown, "a run that loops");
}

}  // namespace
