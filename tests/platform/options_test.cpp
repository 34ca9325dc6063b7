// The port's command line.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/port/options.h"

namespace {

// The options read the scenes from the demo's table: three, here.
const char* const kNames[] = {"first scene", "second scene", "third scene"};
// The 3 has to match the length of kNames. It returns in the tests as the upper bound in the
// --start-scene errors, as "(1-3)" in the usage and as the end of the loop over the listed scenes.
constexpr TimelineScenes kScenes = {3, kNames};

// Takes the arguments by value, so putting the program name in front, as argv[0], leaves the
// caller's table row alone. The array has no closing null pointer as main's argv has, so the count
// is its only bound.
OptionsResult parse(std::vector<const char*> args, PortOptions* options, std::string* error) {
    args.insert(args.begin(), "retrace");
    return parse_options(static_cast<int>(args.size()), const_cast<char**>(args.data()), kScenes, options, error);
}

TEST(Options, ValidCommandLines) {
    PortOptions o;
    std::string error;
    // Repeated --shot-at options add up, and shot_at keeps them as they were typed: 9 before 3,
    // not sorted.
    ASSERT_EQ(parse({"--headless", "--timeline", "--frames", "out", "--shot-at", "9", "--shot-at", "3"}, &o, &error),
              OptionsResult::run);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.timeline);
    EXPECT_EQ(o.frames_dir, "out");
    EXPECT_EQ(o.shot_at, (std::vector<std::uint32_t>{9, 3}));

    PortOptions w;
    ASSERT_EQ(parse({"--fullscreen", "--scale", "5", "--filter", "nearest"}, &w, &error), OptionsResult::run);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_EQ(w.scale, 5);
    EXPECT_EQ(w.filter, ScaleFilter::nearest);
    EXPECT_FALSE(w.headless);

    PortOptions r;
    // --record is enough to make the run headless: --headless is not given here, yet r.headless
    // must be set.
    ASSERT_EQ(parse({"--record", "x.mp4", "--size", "640x480", "--quality", "best"}, &r, &error), OptionsResult::run);
    EXPECT_TRUE(r.headless);
    EXPECT_EQ(r.record_width, 640);
    EXPECT_EQ(r.record_height, 480);
    EXPECT_EQ(r.record_quality, RecordQuality::best);

    PortOptions d;
    ASSERT_EQ(parse({}, &d, &error), OptionsResult::run);
    EXPECT_EQ(d.record_quality, RecordQuality::good);
    EXPECT_EQ(d.scale, 3);
    EXPECT_EQ(d.filter, ScaleFilter::sharp);
    // A "--" with nothing after it is accepted. The table of errors below holds the other half:
    // after "--" even the name of a real option is refused.
    EXPECT_EQ(parse({"--headless", "--"}, &d, &error), OptionsResult::run);
    EXPECT_TRUE(d.headless);
    EXPECT_EQ(parse({"--help"}, &d, &error), OptionsResult::help);
    EXPECT_EQ(parse({"--version"}, &d, &error), OptionsResult::version);
}

TEST(Options, WrongCommandLinesSayWhatIsWrong) {
    // Each row pairs the arguments with the complete error text. Limits are probed just outside
    // the range: 0 and 17 for a scale of 1 to 16, 0 and 4 for three scenes. Among the times, "1:5"
    // has a single digit of seconds, "1:60" runs past 59 and "p14:" has a colon but no row.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"headless"}, "unknown option 'headless'"},
        {{"--scale"}, "option --scale needs a whole number from 1 to 16"},
        {{"--scale", "0"}, "option --scale needs a whole number from 1 to 16"},
        {{"--scale", "17"}, "option --scale needs a whole number from 1 to 16"},
        {{"--scale", "2x"}, "option --scale needs a whole number from 1 to 16"},
        {{"--filter", "blur"}, "option --filter needs sharp, nearest or linear"},
        {{"--record", "x.mp4", "--quality", "huge"}, "option --quality needs small, good or best"},
        {{"--record", "x.mp4", "--quality"}, "option --quality needs small, good or best"},
        {{"--frames", "out"}, "--frames needs --headless"},
        {{"--headless", "--every", "2"}, "--every and --shot-at need --frames"},
        {{"--headless", "--frames", "o", "--every", "0"}, "option --every needs a whole number from 1 up"},
        {{"--headless", "--frames", "o", "--every", "2", "--shot-at", "1"},
         "--every and --shot-at cannot be used together"},
        {{"--headless", "--frames", "o", "--shot-at", "-1"}, "option --shot-at needs a tick number"},
        {{"--start-scene", "0"}, "option --start-scene needs a scene number from 1 to 3"},
        {{"--start-scene", "4"}, "option --start-scene needs a scene number from 1 to 3"},
        {{"--headless", "--start-at", "p14:"}, "option --start-at needs a tick, a time m:ss.cc or a song position pP[:ROW]"},
        {{"--headless", "--start-at", "1:5"}, "option --start-at needs a tick, a time m:ss.cc or a song position pP[:ROW]"},
        {{"--headless", "--start-at", "1:60"}, "option --start-at needs a tick, a time m:ss.cc or a song position pP[:ROW]"},
        {{"--headless", "--start-at", "-3"}, "option --start-at needs a tick, a time m:ss.cc or a song position pP[:ROW]"},
        {{"--start-at", "5000"}, "--start-at, --press-at and --frame-log need --headless (without --record) or --player"},
        {{"--record", "x.mp4", "--press-at", "3:space"}, "--start-at, --press-at and --frame-log need --headless (without --record) or --player"},
        {{"--headless", "--start-at", "5", "--start-scene", "2"}, "--start-at and --start-scene cannot be used together"},
        {{"--headless", "--player"}, "--player needs a window: it cannot be used with --headless or --record"},
        {{"--record", "x.mp4", "--loop"}, "--loop cannot be used with --record"},
        {{"--headless", "--press-at", "x:space"}, "option --press-at: 'x:space' is not N:KEY"},
        {{"--headless", "--press-at", "3:jump"}, "option --press-at: 'jump' is not a player key (space, left, right, shift+left, shift+right, pageup, pagedown, home, quit, seek=WHEN)"},
        // Numbers are digits alone, without blanks or a sign.
        {{"--record", "x.mp4", "--size", " 16x16"}, "option --size needs WxH, even numbers from 16x16 to 7680x4320"},
        {{"--record", "x.mp4", "--size", "16x+16"}, "option --size needs WxH, even numbers from 16x16 to 7680x4320"},
        {{"--scale", " 3"}, "option --scale needs a whole number from 1 to 16"},
        {{"--headless", "--key-at", "+5"}, "option --key-at needs a tick number"},
        {{"--", "--headless"}, "unexpected argument '--headless': retrace takes only options"},
    };
    for (const auto& [args, message] : cases) {
        PortOptions o;
        std::string error;
        EXPECT_EQ(parse(args, &o, &error), OptionsResult::error) << message;
        EXPECT_EQ(error, message);
    }
}

// An option that does nothing in the mode the others choose is taken, with a
// warning.
TEST(Options, OptionsThatDoNothingInTheirModeAreWarnedOf) {
    // The second half of a row is the exact list of warnings, in order: --scale before --filter
    // gives its warning first. An empty list marks a mode in which the options do take effect,
    // such as --force with --record.
    const std::pair<std::vector<const char*>, std::vector<std::string>> cases[] = {
        {{"--headless", "--fullscreen"}, {"--fullscreen does nothing without a window"}},
        {{"--record", "x.mp4", "--scale", "2", "--filter", "linear"},
         {"--scale does nothing without a window", "--filter does nothing without a window"}},
        {{"--size", "640x480"}, {"--size does nothing without --record"}},
        {{"--quality", "best"}, {"--quality does nothing without --record"}},
        {{"--force"}, {"--force does nothing without --record or --frames"}},
        {{"--record", "x.mp4", "--size", "640x480", "--force"}, {}},
        {{"--headless", "--frames", "out", "--force"}, {}},
        {{"--fullscreen", "--scale", "2", "--filter", "nearest"}, {}},
    };
    for (const auto& [args, expected] : cases) {
        PortOptions o;
        std::string error;
        std::vector<std::string> warnings;
        // The row is const, so the program name goes into a copy. parse() does not serve here,
        // because it hands on no list for the warnings.
        std::vector<const char*> line = args;
        line.insert(line.begin(), "retrace");
        EXPECT_EQ(parse_options(static_cast<int>(line.size()), const_cast<char**>(line.data()), kScenes, &o, &error,
                                &warnings),
                  OptionsResult::run) << error;
        EXPECT_EQ(warnings, expected) << args[0];
    }
}

// The usage, the manual page and the README name the same options.
TEST(Options, TheManualPageAndTheReadmeNameEveryOption) {
    // Reading through the stream buffer keeps blanks and newlines, which the searches below depend
    // on. A file that cannot be opened gives an empty string, and the two assertions stop the test
    // on that.
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string manual = read(RETRACE_SOURCE_DIR "/docs/retrace.6");
    const std::string readme = read(RETRACE_SOURCE_DIR "/README.md");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    const std::string usage = usage_text(kScenes);
    // Matches an option only at the start of a usage line indented by exactly two blanks, so names
    // mentioned inside a description are not taken. The group ends at the first other character:
    // "--start-scene N" gives "--start-scene".
    const std::regex option(R"(\n  (--[a-z-]+))");
    int options = 0;
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it, ++options) {
        const std::string name = (*it)[1];
        std::string escaped;
        // The manual page writes each hyphen as \-, so --start-scene is looked up as
        // \-\-start\-scene.
        for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        // An option without an argument stands alone on a .B line, one with an argument is
        // followed by a blank on a .BI line. The closing newline or blank keeps a longer option's
        // name from matching a shorter one.
        const bool in_manual = manual.find("\n.B " + escaped + "\n") != std::string::npos ||
                               manual.find("\n.BI " + escaped + " ") != std::string::npos;
        EXPECT_TRUE(in_manual) << name << " in the manual page";
        EXPECT_NE(readme.find("| `" + name), std::string::npos) << name << " in the README";
    }
    // Without this the test would pass on no options at all, should the layout of the usage change
    // and the pattern find nothing.
    EXPECT_GT(options, 15) << "options found in the usage";
}

// The usage lists the scenes of the table under --start-scene, in their order.
TEST(Options, TheUsageListsTheScenesOfTheTable) {
    const std::string usage = usage_text(kScenes);
    EXPECT_NE(usage.find("  --start-scene N     start with scene N (1-3) "), std::string::npos) << usage;
    std::size_t at = usage.find("--start-scene");
    for (int n = 1; n <= 3; ++n) {
        // Each search starts where the line before was found, so a scene listed out of order is
        // missed. The newline that ends one line also begins the next, which is why the search
        // resumes at the start of the found line and not behind it.
        const std::size_t line = usage.find("\n                        " + std::to_string(n) + " " + kNames[n - 1] + "\n", at);
        EXPECT_NE(line, std::string::npos) << n << usage;
        at = line;
    }
    PortOptions o;
    std::string error;
    ASSERT_EQ(parse({"--start-scene", "3"}, &o, &error), OptionsResult::run);
    EXPECT_EQ(o.live_start_scene, 3);
}

// The three ways to say when, each read as the seek reads it; a headless
// run's --start-scene is an exact start at the scene's first frame.
TEST(Options, StartAtReadsTicksTimesAndSongPositions) {
    // A second has 75 ticks: 1:00 is 60 * 75 = 4500, and 2:03.40 is 123 * 75 + 30 = 9255. A song
    // position leaves value at 0 and fills song instead, with row 0 when none is given, as in
    // "p14".
    const struct {
        const char* when;
        SeekTarget::Kind kind;
        std::uint64_t value;
        SongPoint song;
    } cases[] = {
        {"5000", SeekTarget::Kind::tick, 5000, {}},
        {"1:00", SeekTarget::Kind::tick, 4500, {}},
        {"0:01.01", SeekTarget::Kind::tick, 75, {}},  // 75.75 ticks in: the tick the time falls in
        {"2:03.40", SeekTarget::Kind::tick, 9255, {}},
        {"p14", SeekTarget::Kind::song, 0, {14, 0}},
        {"p6:32", SeekTarget::Kind::song, 0, {6, 32}},
    };
    for (const auto& c : cases) {
        PortOptions o;
        std::string error;
        ASSERT_EQ(parse({"--headless", "--start-at", c.when}, &o, &error), OptionsResult::run) << c.when << error;
        ASSERT_TRUE(o.start_at) << c.when;
        EXPECT_EQ(o.start_at->kind, c.kind) << c.when;
        EXPECT_EQ(o.start_at->value, c.value) << c.when;
        EXPECT_EQ(o.start_at->song.position, c.song.position) << c.when;
        EXPECT_EQ(o.start_at->song.row, c.song.row) << c.when;
    }
    PortOptions o;
    std::string error;
    // In a headless run the scene number goes to start_at and live_start_scene stays at 1. In the
    // windowed run of the test above, the number lands in live_start_scene.
    ASSERT_EQ(parse({"--headless", "--start-scene", "3"}, &o, &error), OptionsResult::run);
    ASSERT_TRUE(o.start_at);
    EXPECT_EQ(o.start_at->kind, SeekTarget::Kind::scene);
    EXPECT_EQ(o.start_at->value, 3u);
    EXPECT_EQ(o.live_start_scene, 1);
}

}  // namespace
