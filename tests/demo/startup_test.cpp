// The entry routine's ways out: every row of its failure table with its
// message, the screen mode it leaves and the exit status, and the normal end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos/dos_port.h"
#include "platform/entry.h"
#include "tests/support/platform_reset.h"
#include "shell/shell.h"
#include "tests/support/child_run.h"

namespace {

// The size test comes first because the sizes are unsigned: with a text shorter than the end, the
// subtraction would wrap to a huge position and compare would throw.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The demo started in a fresh stand-in with these keys typed ahead.
ChildResult run_demo_with(const char* keys, const std::function<void()>& prepare = [] {}) {
    // The preparation runs between the reset and the entry routine, so what it injects or
    // configures is in place when the demo starts, whatever the reset clears.
    return run_in_child([&] {
        platform_reset_for_tests();
        prepare();
        keyboard_type(keys);
        return demo_main();
    });
}

constexpr int kTextMode = 0x03;
constexpr int kAnyError = 3;  // an error code the kit knows: the audio device

TEST(Startup, CancelledSetUpSaysUserExitAndLeavesTheScreen) {
    const ChildResult r = run_demo_with("\x1b");
    // Status 1 goes with a cancelled choice or a display failure, 255 with a MIDAS error; the
    // tests below hold the two apart.
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(ends_with(r.output, "User exit!\n")) << r.output;
    EXPECT_EQ(r.output.find("----"), std::string::npos);  // no menu
}

TEST(Startup, SetUpFailingWithAnErrorIsFatal) {
    // In the keys, \r accepts the set-up dialog and the digit after it picks the format at the
    // menu.
    const ChildResult r = run_demo_with("\r1", [] { music_inject_failure(MusicOperation::setup_dialog, kAnyError); });
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(ends_with(r.output, "MIDAS error: Unable to open the audio device\n")) << r.output;
    EXPECT_EQ(r.final_video_mode, kTextMode);
}

TEST(Startup, SetUpWithoutAnyAnswerIsFatal) {
    const ChildResult r = run_demo_with("");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(r.output.find("MIDAS error: The sound set-up got no answer"), std::string::npos) << r.output;
}

TEST(Startup, NoFormatChosenEndsSilentlyAtTheMenu) {
    // The menu's last entry is 5, so 9 picks nothing. As the output must end with the menu's
    // closing lines, any message after them would fail the test.
    const ChildResult r = run_demo_with("\r9");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(ends_with(r.output, "5 - BW            \n------------------\n")) << r.output;
    EXPECT_EQ(r.final_video_mode, kTextMode);
}

TEST(Startup, NoVbeEndsWithItsMessage) {
    const ChildResult r = run_demo_with("\r1", [] {
        AdapterConfig config = adapter_default_config();
        config.vbe = false;
        adapter_configure(config);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(ends_with(r.output, "Initializing VBE... Could not find VBE 2.0. \n")) << r.output;
    EXPECT_EQ(r.final_video_mode, kTextMode);
}

// A mode that cannot be set is a failure, and ends with status 1 like the
// other display failures, not with 0.
TEST(Startup, VideoErrorRestoresTheSavedModeAndFails) {
    for (const char* key : {"\r1", "\r2", "\r3", "\r4"}) {
        const ChildResult r = run_demo_with(key, [] {
            AdapterConfig config = adapter_default_config();
            // Every mode the adapter offers is refused, so the outcome does not depend on which
            // one a format asks for.
            for (const VbeModeSpec& m : config.modes) config.refused_modes.push_back(m.number);
            adapter_configure(config);
        });
        EXPECT_EQ(r.exit_status, 1) << key;
        // The version line shows that VBE was found and that the failure came after it.
        EXPECT_TRUE(ends_with(r.output, "VBE version : 2.0\nvideo error")) << r.output;
        EXPECT_EQ(r.final_video_mode, kTextMode);
    }
    // The other way to the same message: no mode is refused here, but mapping physical memory
    // fails.
    const ChildResult r = run_demo_with("\r1", [] { dos_set_faults({.fail_map_physical = true}); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(ends_with(r.output, "video error")) << r.output;
}

TEST(Startup, EveryFatalKitCallEndsWithItsMessageInTextMode) {
    // The set-up dialog's failure has its own test above. These nine run in two formats each, 18
    // runs in all, and reach from init to the calls that shut the music down.
    const MusicOperation operations[] = {
        MusicOperation::init,        MusicOperation::load_module,     MusicOperation::set_timer,
        MusicOperation::play_module, MusicOperation::get_play_status, MusicOperation::stop_module,
        MusicOperation::free_module, MusicOperation::remove_timer,    MusicOperation::close};
    for (const char* format : {"\r1", "\r5"}) {
        for (MusicOperation op : operations) {
            // The key typed after the menu ends the demo after its first frame.
            const ChildResult r = run_demo_with((std::string(format) + "x").c_str(),
                                                [op] { music_inject_failure(op, kAnyError); });
            EXPECT_EQ(r.exit_status, 255) << static_cast<int>(op);
            EXPECT_TRUE(ends_with(r.output, "MIDAS error: Unable to open the audio device\n")) << r.output;
            EXPECT_EQ(r.final_video_mode, kTextMode) << static_cast<int>(op);
        }
    }
}

TEST(Startup, MissingModuleFileIsFatalAfterTheModeWasSet) {
    char directory[] = "/tmp/retrace-no-module-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // The change of directory happens in the child, so the module's relative name finds nothing
    // there while the test itself stays where it was and can remove the folder.
    const ChildResult r = run_demo_with("\r1", [&] { ASSERT_EQ(chdir(directory), 0); });
    rmdir(directory);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(ends_with(r.output, "VBE version : 2.0\n"
                                    "MIDAS error: Unable to open module file 'vq-ru8r.xm': No such file or directory\n"))
        << r.output;
    EXPECT_EQ(r.final_video_mode, kTextMode);
}

TEST(Startup, AKeyEndsTheRunNormallyAndStaysInTheBuffer) {
    // The quit flag and the key buffer have to be looked at inside the child, where the demo
    // changed them, so this test does without run_demo_with. Any condition that fails turns into
    // 99: a demo that returned 1, for example, ends the child with 99.
    const ChildResult r = run_in_child([] {
        platform_reset_for_tests();
        keyboard_type("\r2q");
        const int status = demo_main();
        return status == 0 && g_quit == 1 && keyboard_key_waiting() ? 0 : 99;
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.final_video_mode, kTextMode);
    EXPECT_TRUE(ends_with(r.output, "VBE version : 2.0\n")) << r.output;
}

TEST(Startup, TheWholeRunEndsWithStatusZeroInTheSavedMode) {
    // No key follows the format's digit, so nothing cuts the demo short and it plays through to
    // its own end.
    const ChildResult r = run_demo_with("\r5");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.final_video_mode, kTextMode);
}

}  // namespace
