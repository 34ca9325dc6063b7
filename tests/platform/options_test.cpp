// The port's command line.

#include <gtest/gtest.h>

#include <vector>

#include "platform/port/options.h"

namespace {

OptionsResult parse(std::vector<const char*> args, PortOptions* options, std::string* error) {
    args.insert(args.begin(), "retrace");
    return parse_options(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error);
}

TEST(Options, ValidCommandLines) {
    PortOptions o;
    std::string error;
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
    EXPECT_EQ(parse({"--help"}, &d, &error), OptionsResult::help);
    EXPECT_EQ(parse({"--version"}, &d, &error), OptionsResult::version);
}

TEST(Options, WrongCommandLinesSayWhatIsWrong) {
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
    };
    for (const auto& [args, message] : cases) {
        PortOptions o;
        std::string error;
        EXPECT_EQ(parse(args, &o, &error), OptionsResult::error) << message;
        EXPECT_EQ(error, message);
    }
}

}  // namespace
