// The music kit: module files it refuses and why, the play status in lock
// step with the simulated display, the timer in both clocks, and call order.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmp.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/host/audio.h"
#include "platform/host/audio_testing.h"
#include "platform/music/kit_internal.h"
#include "platform/port/port.h"
#include "tests/support/platform_reset.h"
#include "tests/support/stdout_capture.h"

namespace {

// Reads the whole file at RETRACE_MODULE as raw bytes. A file that cannot be opened gives an empty
// vector rather than an error, so the caller has to check the size before it patches or cuts the
// copy.
std::vector<char> module_bytes() {
    std::ifstream in(RETRACE_MODULE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a reset platform, a started kit and a temporary directory of its own. Failure
// cases build a file with file() and pass its path to load_error(), which returns the message the
// kit recorded.
class MusicKit : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset_for_tests();
        // A writable array, not a string literal, because mkdtemp puts the name it chose in place
        // of the six X characters.
        char name[] = "/tmp/retrace-kit-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // Set before the kit starts: a fatal failure in SetUp skips the test body but still runs
        // TearDown, which needs the path to remove the directory.
        dir_ = name;
        ASSERT_TRUE(music_startup() && music_init());
    }
    void TearDown() override {
        music_reset();
        ASSERT_EQ(std::system(("rm -rf " + dir_).c_str()), 0);
    }

    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // bytes are on disk before the path is returned. An existing file of that name is replaced,
    // which lets the loops below reuse one name.
    std::string file(const std::string& name, const std::vector<char>& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Expects the load to fail and returns the text of the error it left. EXPECT is used because
    // the fatal ASSERT macros only work in functions that return void.
    std::string load_error(const std::string& path) {
        EXPECT_EQ(music_load_module(path.c_str()), nullptr) << path;
        EXPECT_NE(music_last_error(), 0);
        return music_error_message(music_last_error());
    }

    std::string dir_;
};

TEST_F(MusicKit, RefusedModuleFilesSayWhy) {
    const std::vector<char> xm = module_bytes();
    // The header patches below write at offsets up to 73, so an empty or tiny module has to end
    // the test here.
    ASSERT_GT(xm.size(), 400u);
    const std::string missing = dir_ + "/vq-ru8r.xm";
    EXPECT_EQ(load_error(missing), "Unable to open module file '" + missing + "': No such file or directory");
    EXPECT_EQ(load_error(dir_), "Unable to open module file '" + dir_ + "': Is a directory");
    // Not regular files: a FIFO would be waited on for a writer, a device read for ever.
    const std::string fifo = dir_ + "/fifo.xm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(load_error(fifo), "Unable to open module file '" + fifo + "': not a regular file");
    EXPECT_EQ(load_error("/dev/zero"), "Unable to open module file '/dev/zero': not a regular file");
    const std::string empty = file("empty.xm", {});
    EXPECT_EQ(load_error(empty), "Module file '" + empty + "' is not an XM module");
    const std::string text = file("text.xm", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(load_error(text), "Module file '" + text + "' is not an XM module");
    // Cut anywhere, from inside the header to the last sample byte.
    for (std::size_t cut : {std::size_t{20}, std::size_t{79}, std::size_t{100}, std::size_t{336}, std::size_t{5000},
                            xm.size() / 3, xm.size() / 2, xm.size() - 1}) {
        const std::string truncated = file("cut.xm", std::vector<char>(xm.begin(), xm.begin() + static_cast<long>(cut)));
        // rfind with start 0 can match only at index 0, so this asks whether the message begins
        // with the given text. What follows "it" depends on where the cut fell and is not
        // compared.
        EXPECT_EQ(load_error(truncated).rfind("Module file '" + truncated + "' is damaged: it", 0), 0u) << cut;
    }
    // Header fields that promise more than the file holds, or nothing to play.
    const struct {
        // Offsets into the XM header, whose numbers are little-endian: {0x01, 0x01} at 70 is 1 +
        // 256 = 257 patterns, too many by count alone, while {0xFF, 0x00} is 255, an acceptable
        // count that fails only when the pattern data runs out.
        std::size_t offset;
        std::vector<unsigned char> bytes;
        const char* message;
    } corruptions[] = {
        {70, {0xFF, 0x00}, "is damaged: it ends inside pattern"},
        {70, {0x01, 0x01}, "is damaged: it declares 257 patterns and"},
        {72, {0x7F, 0x00}, "is damaged: it ends inside instrument"},
        {60, {0xFF, 0xFF, 0xFF, 0x7F}, "is damaged: it ends inside pattern 0"},  // header size
        {68, {0x00, 0x00}, "is damaged: it declares 0 channels (1 to 64 can be played)"},
        {68, {0xFF, 0x00}, "is damaged: it declares 255 channels (1 to 64 can be played)"},
        {64, {0x00, 0x00}, "is damaged: its order list holds 0 entries (1 to 256 can be played)"},
    };
    for (const auto& c : corruptions) {
        // A fresh copy for each case, so that one damaged field at a time accounts for the
        // message.
        std::vector<char> bad = xm;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) bad[c.offset + i] = static_cast<char>(c.bytes[i]);
        const std::string corrupt = file("corrupt.xm", bad);
        EXPECT_EQ(load_error(corrupt).rfind("Module file '" + corrupt + "' " + c.message, 0), 0u)
            << c.offset << ": " << music_error_message(music_last_error());
    }
    // Root reads any file, so the refusal is tried as an ordinary user there.
    const std::string unreadable = file("locked.xm", xm);
    chmod(unreadable.c_str(), 0);
    const std::string denied = "Unable to open module file '" + unreadable + "': Permission denied";
    if (geteuid() != 0) {
        EXPECT_EQ(load_error(unreadable), denied);
    } else {
        // The ids are changed in a forked child because an ordinary user cannot become root again,
        // and the tests that follow need the parent unchanged.
        const pid_t child = fork();
        if (child == 0) {
            // The group goes first: once setuid has given up root, setgid would be refused.
            const bool as_nobody = setgid(65534) == 0 && setuid(65534) == 0;
            const bool refused = music_load_module(unreadable.c_str()) == nullptr &&
                                 music_error_message(music_last_error()) == denied;
            // The result travels as the exit code, since expectations recorded in the child would
            // not reach the parent. _exit skips the exit handlers and buffered output inherited
            // from the test program.
            _exit(as_nobody && refused ? 0 : 1);
        }
        // If waitpid fails, status keeps -1, which does not decode as a normal exit, so the check
        // below fails instead of passing by accident.
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << denied;
    }
    const std::string huge = dir_ + "/huge.xm";
    // Here truncate lengthens the file to 65 * 1048576 = 68157440 bytes, just over the limit. The
    // added part is a hole that reads as zeros, so little disk space is needed.
    ASSERT_EQ(truncate(file("huge.xm", xm).c_str(), 65 << 20), 0);
    EXPECT_EQ(load_error(huge), "Module file '" + huge + "' is too large (over 64 MB)");
}

// The module cut to 12 positions that loops on its last: positions 0 to 11,
// then 11 again and again. A point in that loop is waited for however long
// it takes (the poll may miss it); one outside it fails the status once a
// whole loop has been heard since the scene began.
TEST_F(MusicKit, AScenesPointTheSongNeverReachesFailsTheStatusOnceALoopHasPassed) {
    std::vector<char> xm = module_bytes();
    // Offset 64 is the low byte of the song length and 66 that of the restart position. Positions
    // count from 0, so 12 entries end at 11, and restarting at 11 repeats the last one.
    xm[64] = 12;
    xm[66] = 11;
    const std::string path = file("short.xm", xm);
    std::uint64_t scanout = 0;  // the display's count runs on from one song to the next
    // Position 11 lies inside the loop and must keep being waited for; 14 lies beyond the
    // shortened song and must fail.
    for (const std::uint32_t awaited : {11u, 14u}) {
        MusicModule* module = music_load_module(path.c_str());
        ASSERT_NE(module, nullptr);
        const std::uint32_t handle = music_play_module(module, 1);
        ASSERT_NE(handle, 0u);
        music_await(2, awaited, 5);
        PlayStatus status{};
        std::uint32_t failed_in_loop = 0;
        // At most 11249 scan-outs, about 150 seconds at 75 Hz. The bound is what ends the case for
        // position 11, where no failure is expected.
        for (int n = 1; n < 75 * 150 && failed_in_loop == 0; ++n) {
            music_simulated_scanout(++scanout);
            music_current_status(&status);
            if (!music_get_play_status(handle, &status)) failed_in_loop = status.loops;
        }
        if (awaited == 11) {
            // No failure proves little unless the song really looped, hence the loop count checked
            // next.
            EXPECT_EQ(failed_in_loop, 0u);
            EXPECT_GE(status.loops, 4u) << "the song went round";
        } else {
            EXPECT_EQ(failed_in_loop, 2u) << "as loop 1, the first whole one, ends";
            EXPECT_EQ(std::string(music_error_message(music_last_error())),
                      "Scene 2 waits for row 5 of song position 14, which the song never reaches: it has played a "
                      "whole loop since the scene began without getting there");
        }
        ASSERT_TRUE(music_stop_module(handle) && music_free_module(module));
    }
}

// The status names the tick whose samples are being heard: after n scan-outs
// of 1/75 s, sample n * rate / 75. An independent render of the same module
// tells which tick that sample belongs to.
TEST_F(MusicKit, StatusFollowsTheSampleBeingHeard) {
    MusicModule* module = music_load_module(RETRACE_MODULE);
    ASSERT_NE(module, nullptr);
    const std::uint32_t handle = music_play_module(module, 1);
    ASSERT_NE(handle, 0u);

    xmp_context reference = xmp_create_context();
    std::vector<char> bytes = module_bytes();
    ASSERT_EQ(xmp_load_module_from_memory(reference, bytes.data(), static_cast<long>(bytes.size())), 0);
    // Format 0 is libxmp's default of signed 16-bit stereo, 4 bytes a sample frame, which is why
    // buffer_size is divided by 4 below.
    ASSERT_EQ(xmp_start_player(reference, 44100, 0), 0);
    xmp_frame_info info{};
    std::uint64_t rendered = 0;

    for (int scanout = 1; scanout <= 75 * 20; ++scanout) {
        port_scanout();
        // 44100 / 75 is 588 frames for each scan-out.
        const std::uint64_t heard = static_cast<std::uint64_t>(scanout) * 44100 / 75;
        // Renders whole ticks until they cover the heard sample, so info describes the tick it
        // falls in. With ticks of 882 frames, scan-out 1 (588) renders one, scan-out 2 (1176) a
        // second, and scan-out 3 (1764) none, as the second ends exactly there.
        while (rendered < heard) {
            xmp_play_frame(reference);
            xmp_get_frame_info(reference, &info);
            rendered += static_cast<std::uint64_t>(info.buffer_size / 4);
        }
        PlayStatus status{};
        ASSERT_TRUE(music_get_play_status(handle, &status));
        ASSERT_EQ(status.position, static_cast<std::uint32_t>(info.pos)) << scanout;
        ASSERT_EQ(status.row, static_cast<std::uint32_t>(info.row)) << scanout;
        ASSERT_EQ(status.pattern, static_cast<std::uint32_t>(info.pattern)) << scanout;
    }
    xmp_end_player(reference);
    xmp_release_module(reference);
    xmp_free_context(reference);
    EXPECT_TRUE(music_stop_module(handle));
    EXPECT_TRUE(music_free_module(module));
}

TEST_F(MusicKit, ASeekStandsAtItsPositionUntilTheFirstTickIsHeard) {
    MusicModule* module = music_load_module(RETRACE_MODULE);
    const std::uint32_t handle = music_play_module(module, 1);
    PlayStatus status{};
    ASSERT_TRUE(music_get_play_status(handle, &status));
    EXPECT_EQ(status.position, 0u);
    // No scan-out has passed yet, so the status must show the new position at once, at row 0,
    // without any sample having been heard.
    music_seek(12);
    ASSERT_TRUE(music_get_play_status(handle, &status));
    EXPECT_EQ(status.position, 12u);
    EXPECT_EQ(status.row, 0u);
    // One simulated second: enough for the row to move on, while the position must still be 12.
    for (int i = 0; i < 75; ++i) port_scanout();
    ASSERT_TRUE(music_get_play_status(handle, &status));
    EXPECT_EQ(status.position, 12u);
    EXPECT_GT(status.row, 5u);
    EXPECT_TRUE(music_stop_module(handle));
    EXPECT_TRUE(music_free_module(module));
}

// A device that stops playing mid-run must not stop the song: the scenes
// end on its position.
TEST_F(MusicKit, TheSongGoesOnWhenTheAudioDeviceIsLost) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PortOptions windowed;  // real time; no window is opened here
    port_configure(windowed, {});
    // SetUp started the kit before the driver name and the real-time options were set, so it is
    // closed and started again under them.
    ASSERT_TRUE(music_close() && music_startup() && music_init()) << music_error_message(music_last_error());
    MusicModule* module = music_load_module(RETRACE_MODULE);
    const std::uint32_t handle = music_play_module(module, 1);
    ASSERT_NE(handle, 0u);
    auto song_time_after = [](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return music_song_time_ms();
    };
    const std::uint64_t playing = song_time_after(300);
    host_audio_lose_for_tests();
    const std::uint64_t lost = song_time_after(100);
    const std::uint64_t later = song_time_after(400);
    // The time must grow strictly over the 400 ms after the loss. Across the loss itself it may
    // stand still but not go back.
    EXPECT_GT(later, lost) << playing;
    EXPECT_GE(lost, playing);
    EXPECT_TRUE(music_stop_module(handle));
    EXPECT_TRUE(music_free_module(module));
    // The environment belongs to the whole process, so the setting would otherwise carry over into
    // later tests.
    unsetenv("SDL_AUDIODRIVER");
}

// Atomic because in real time the callback may run on another thread while the test polls the
// count, and global because the callback takes no argument.
std::atomic<int> calls{0};
void count_call() { ++calls; }

TEST_F(MusicKit, SimulatedTimerTicksAtItsRateAgainstThe75HzDisplay) {
    // Rates are in thousandths of a hertz, so the calls due are scanouts * rate / 75000, rounded
    // down: 150 * 70000 / 75000 = 140, and 3 * 35000 / 75000 = 1.4 gives 1.
    for (const auto& [rate, scanouts, expected] : {std::tuple{75000u, 150, 150}, std::tuple{70000u, 150, 140},
                                                   std::tuple{35000u, 3, 1}}) {
        calls = 0;
        ASSERT_TRUE(music_set_timer_callbacks(rate, 1, count_call, nullptr, nullptr));
        for (int i = 0; i < scanouts; ++i) port_scanout();
        EXPECT_EQ(calls, expected) << rate;
        ASSERT_TRUE(music_remove_timer_callbacks());
    }
    for (int i = 0; i < 10; ++i) port_scanout();
    EXPECT_EQ(calls, 1);  // removed: no more calls
}

TEST_F(MusicKit, RealTimeTimerCallsBackUntilRemoved) {
    PortOptions windowed;  // real time, but no window is opened here
    port_configure(windowed, {});
    calls = 0;
    // A rate of 1000 Hz, with the same function in two callback slots, so each period adds 2 to
    // the count.
    ASSERT_TRUE(music_set_timer_callbacks(1'000'000, 1, count_call, count_call, nullptr));
    // The deadline turns a timer that does not run into a failed expectation instead of an endless
    // wait.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls < 10 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(music_remove_timer_callbacks());
    // Read only after removal has returned. An odd number would mean that a period was cut between
    // its two callbacks, and any later growth that removal did not wait for the timer to stop.
    const int after_removal = calls;
    EXPECT_GE(after_removal, 10);
    EXPECT_EQ(after_removal % 2, 0);  // both callbacks, every period
    // Twenty periods at this rate, in which a timer still running would add about 40 calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, after_removal);
}

TEST_F(MusicKit, CallsOutOfOrderFailWithAnError) {
    // Nothing is playing, so the handle must be refused before the null status pointer matters.
    EXPECT_EQ(music_get_play_status(1, nullptr), 0);
    EXPECT_STREQ(music_error_message(music_last_error()), "Invalid play handle");
    EXPECT_EQ(music_stop_module(1), 0);
    EXPECT_EQ(music_remove_timer_callbacks(), 0);
    EXPECT_STREQ(music_error_message(music_last_error()), "Timer callbacks are not installed");
    MusicModule* module = music_load_module(RETRACE_MODULE);
    const std::uint32_t handle = music_play_module(module, 1);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(music_play_module(module, 1), 0u);
    EXPECT_EQ(music_free_module(module), 0);  // still playing
    EXPECT_STREQ(music_error_message(music_last_error()), "A module is already playing");
    // The order that works: stopping by handle first, after which the same module can be freed.
    EXPECT_TRUE(music_stop_module(handle));
    EXPECT_TRUE(music_free_module(module));
    EXPECT_TRUE(music_close());
    EXPECT_EQ(music_load_module(RETRACE_MODULE), nullptr);  // closed
}

TEST_F(MusicKit, InjectedFailuresAndUnknownCodes) {
    // SetUp has already initialised the kit successfully, so the failure of this second call comes
    // from the injected code, which must also become the last error.
    music_inject_failure(MusicOperation::init, kMusicAudioDevice);
    EXPECT_EQ(music_init(), 0);
    EXPECT_EQ(music_last_error(), kMusicAudioDevice);
    EXPECT_STREQ(music_error_message(kMusicAudioDevice), "Unable to open the audio device");
    EXPECT_STREQ(music_error_message(999), "Undefined error");
    EXPECT_STREQ(music_error_message(-1), "Undefined error");
}

TEST_F(MusicKit, RefreshRateIsTheDisplaysOwn) {
    // In the same unit as the timer rates, thousandths of a hertz: 75 Hz.
    EXPECT_EQ(music_display_refresh_rate(), 75000u);  // the headless display
}

}  // namespace
