// The sound set-up dialog: its keys, what it offers per backend, and how it
// ends.

#include <gtest/gtest.h>

#include "platform/port/port.h"
#include "platform/music/kit_internal.h"
#include "tests/support/platform_reset.h"
#include "tests/support/stdout_capture.h"

namespace {

// Runs the sound set-up dialog on keys typed ahead and checks the settings it returns, the text it
// prints and the error it leaves. The tests go through answer(), which resets the platform,
// configures it as windowed or headless, queues the keys and only then runs the dialog. An Outcome
// carries the results out, so the tests compare plain values after the capture of the output has
// ended.
struct Outcome {
    bool accepted;
    SoundConfig config;
    int error;
    std::string text;
};

// The windowed dialog looks for an audio device: SDL's dummy one unless told.
Outcome answer(const char* keys, bool headless, const char* audio_driver = "dummy") {
    platform_reset_for_tests();
    setenv("SDL_AUDIODRIVER", audio_driver, 1);
    PortOptions options;
    options.headless = headless;
    port_configure(options, {});
    StdoutCapture out;
    // The keys must be waiting before the dialog starts, since nothing types while it runs. Once
    // they are used up, the dialog meets the end of its input.
    keyboard_type(keys);
    SoundConfig config{headless ? SoundOutput::offline : SoundOutput::device, 44100};
    const bool accepted = run_setup_dialog(&config);
    unsetenv("SDL_AUDIODRIVER");
    return {accepted, config, music_last_error(), out.text()};
}

TEST(SetupDialog, KeysChooseOutputAndRate) {
    struct Case {
        const char* keys;
        bool headless;
        SoundOutput output;
        int rate;
    };
    // The rate starts at 44100, and r in either case moves it on: once to 48000, twice to 22050.
    // The last output chosen counts, so "21" ends on the device again.
    const Case cases[] = {
        {"\r", false, SoundOutput::device, 44100},
        {"\n", false, SoundOutput::device, 44100},
        {"2\r", false, SoundOutput::silent, 44100},
        {"21\r", false, SoundOutput::device, 44100},
        {"r\r", false, SoundOutput::device, 48000},
        {"Rr\r", false, SoundOutput::device, 22050},
        {"x9\x1b[A\r", false, SoundOutput::device, 44100},  // other keys and an arrow key do nothing
        {"\r", true, SoundOutput::offline, 44100},
        {"2r\r", true, SoundOutput::offline, 48000},  // headless offers the offline render alone
    };
    for (const Case& c : cases) {
        const Outcome o = answer(c.keys, c.headless);
        EXPECT_TRUE(o.accepted) << c.keys;
        EXPECT_EQ(o.config.output, c.output) << c.keys;
        EXPECT_EQ(o.config.mixing_rate, c.rate) << c.keys;
    }
}

TEST(SetupDialog, ShowsTheChoicesOfItsBackend) {
    const Outcome windowed = answer("\r", false);
    EXPECT_NE(windowed.text.find("1  output: audio device"), std::string::npos) << windowed.text;
    EXPECT_NE(windowed.text.find("2  output: no sound"), std::string::npos);
    EXPECT_NE(windowed.text.find("Enter accepts, Esc cancels"), std::string::npos);
    const Outcome headless = answer("\r", true);
    EXPECT_NE(headless.text.find("1  output: offline render"), std::string::npos) << headless.text;
    EXPECT_EQ(headless.text.find("no sound"), std::string::npos);
}

TEST(SetupDialog, EscCancelsWithoutAnErrorAndEndOfInputFailsWithOne) {
    const Outcome cancelled = answer("2\x1b", false);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_EQ(cancelled.error, 0);
    // The keys change both settings but no Enter follows, so the dialog runs out of input and must
    // not accept them.
    const Outcome no_answer = answer("2r", false);
    EXPECT_FALSE(no_answer.accepted);
    EXPECT_EQ(no_answer.error, kMusicNoAnswer);
}

}  // namespace

namespace {

TEST(SetupDialog, WithoutAnAudioDeviceOffersNoSoundAlone) {
    const Outcome o = answer("\r", false, "no-such-driver");
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(o.config.output, SoundOutput::silent);
    EXPECT_NE(o.text.find("(no audio device: "), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("1  output: no sound"), std::string::npos) << o.text;
    // The newline matters: the note "(no audio device: " contains the same words, and only a menu
    // line would end right after them.
    EXPECT_EQ(o.text.find("audio device\n"), std::string::npos) << o.text;
}

}  // namespace
