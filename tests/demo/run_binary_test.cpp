// The whole program as a user runs it: `printf '\r1' | ./retrace --headless`
// from the build folder, its messages and its exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "tests/support/recording_probe.h"
#include "tests/support/run_command.h"

namespace {

using RunResult = CommandResult;

// Runs the program in dir with these arguments; keys go to its standard input.
RunResult run(const std::string& keys, const std::string& arguments, const std::string& dir = RETRACE_BINARY_DIR) {
    return run_command("cd '" + dir + "' && printf '" + keys + "' | '" + RETRACE_BINARY_DIR + "/retrace' " +
                       arguments + " 2>&1");
}

std::string temp_dir() {
    char name[] = "/tmp/retrace-e2e-XXXXXX";
    return mkdtemp(name);
}

const int kScenes = g_timeline_scenes.count;

// Where the song stands as scene n (1 to kScenes) ends, by the scene table:
// where the next scene starts, or for the last scene its own end.
unsigned end_position(int n) {
    return n < kScenes ? g_demo_scenes[n].start_position : g_demo_scenes[n - 1].own_end_waits_for.position;
}

std::string last_scene() { return std::to_string(kScenes); }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One whole headless run in each format, with its timeline and its digests:
// the scenes follow one another and end where the scene table says, and the
// pictures of each scene and of the whole run are held as one hash each. A
// change that is meant to change the pictures changes these with it, and the
// failing scene names itself; any other change (a faster rasterizer, say)
// must leave them as they are. Each line of the timeline ends with the name
// the scene table gives the scene.
struct WholeRunCase {
    const char* name;
    const char* key;                  // the display menu's answer
    std::vector<const char*> scene_digests;
    const char* digest;
};

class WholeRun : public ::testing::TestWithParam<WholeRunCase> {};

TEST_P(WholeRun, EndsWhereTheSongSaysWithTheSamePictures) {
    const WholeRunCase& c = GetParam();
    const RunResult r = run("", std::string("--headless --sound offline --timeline --digest --format ") + c.key);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::regex line(
        R"re((?:^|\n)scene (\d+) first_tick (\d+) last_tick (\d+) frames (\d+) end_pos (\d+) end_row (\d+) name "([^"\n]+)"(?=\n))re");
    int scene = 0;
    unsigned previous_last = 0;
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it, ++scene) {
        const std::smatch& m = *it;
        EXPECT_EQ(std::stoi(m[1]), scene + 1);
        EXPECT_EQ(std::stoul(m[2]), previous_last) << "scenes follow each other";
        previous_last = static_cast<unsigned>(std::stoul(m[3]));
        EXPECT_GT(std::stoul(m[4]), 0u);
        EXPECT_EQ(std::stoul(m[5]), end_position(scene + 1)) << "scene " << scene + 1;
        if (scene + 1 == kScenes) {
            EXPECT_GE(std::stoul(m[6]), g_demo_scenes[scene].own_end_waits_for.row);
        }
        EXPECT_EQ(m[7], g_demo_scenes[scene].name);
    }
    EXPECT_EQ(scene, kScenes) << r.output;
    ASSERT_EQ(c.scene_digests.size(), static_cast<std::size_t>(kScenes));
    for (int n = 1; n <= kScenes; ++n)
        EXPECT_NE(r.output.find("\ndigest scene " + std::to_string(n) + " " + c.scene_digests[n - 1] + "\n"),
                  std::string::npos)
            << "the pictures of scene " << n << " changed";
    EXPECT_TRUE(ends_with(r.output, std::string("\ndigest ") + c.digest + "\n")) << r.output.substr(r.output.size() - 30);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, WholeRun,
    ::testing::Values(
        WholeRunCase{"Bits32", "1",
                     {"b6d131c6464409c6", "0a22f8c1b80f2675", "568e50b8cb9cfc03", "807b01521182d3e6", "a71217ada75be03d", "67bbee9eda3e0fa9", "27d613ea183d5983", "3d7eec41b82316c2"},
                     "6a40bbf9b2def14f"},
        WholeRunCase{"Bits24", "2",
                     {"0e51c6a84068dcf2", "0d66bc8d7b7ec359", "c4fdbba5ae54dd12", "8d61783d8cc42146", "925263ec1aad1421", "d92b109aa26554b0", "0d0e5864360709af", "cc833701a36bfd21"},
                     "24bc9f523774bcfc"},
        WholeRunCase{"Bits16", "3",
                     {"32da2c1158d8a381", "f85e1277b6482bec", "271e2b30533f6b2b", "32ba1e7b034bacb3", "4e4e7c47a31975f9", "edc7c144edf666c7", "9c381c46c60c9774", "b7adc33b9fac331f"},
                     "dde53244fe117718"},
        WholeRunCase{"Bits15", "4",
                     {"bb179ac8df39d828", "569d4690b35a447a", "5fad01c3217ada71", "8c1f69e159de97e5", "a1aef41e3db11a41", "1a9ff6d4618bf851", "dd2f60d562314147", "7da5e2a76d2174c4"},
                     "1a7a50202e5c0a9d"},
        WholeRunCase{"Grey", "5",
                     {"c3a38b6da2440bbe", "ba656de9a1d97830", "af26477a63fdb69f", "13638b39bbe8fbca", "d998518104f6dd1f", "79054dcd0ae0d4e7", "fd8aab8a1ef309e1", "6002eb9c744c3296"},
                     "2c5bcc38d2a5170b"}),
    [](const ::testing::TestParamInfo<WholeRunCase>& c) { return std::string(c.param.name); });

TEST(EndToEnd, TwoHeadlessRunsAreTheSame) {
    const RunResult first = run("\\r3", "--headless --timeline --digest");
    EXPECT_TRUE(std::regex_search(first.output, std::regex("\ndigest [0-9a-f]{16}\n$"))) << first.output;
    EXPECT_EQ(first.output, run("\\r3", "--headless --timeline --digest").output);
    // Another format shows other bytes.
    const std::string other = run("\\r4", "--headless --digest").output;
    EXPECT_NE(first.output.substr(first.output.size() - 17), other.substr(other.size() - 17));
}

TEST(EndToEnd, EscAtTheSetUpIsAUserExit) {
    const RunResult r = run("\\033", "--headless");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.output, "User exit!\n")) << r.output;
}

TEST(EndToEnd, AKeyOtherThanOneToFiveEndsAtTheMenu) {
    for (const char* key : {"6", "0", "q", " "}) {
        const RunResult r = run(std::string("\\r") + key, "--headless");
        EXPECT_EQ(r.status, 1) << key;
        EXPECT_TRUE(ends_with(r.output, "5 - BW            \n------------------\n")) << r.output;
    }
}

TEST(EndToEnd, AKeyDuringTheScenesEndsTheRunWithStatusZero) {
    const RunResult r = run("\\r1x", "--headless --timeline");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("scene 1 first_tick 0 last_tick 1 frames 1 "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("scene 2"), std::string::npos);
}

TEST(EndToEnd, AMissingOrCorruptModuleIsAMusicError) {
    const std::string dir = temp_dir();
    RunResult r = run("\\r1", "--headless", dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(ends_with(r.output, "MIDAS error: Unable to open module file 'vq-ru8r.xm': No such file or directory\n"))
        << r.output;
    std::ofstream(dir + "/vq-ru8r.xm") << "Extended Module: but nothing after it";
    r = run("\\r5", "--headless", dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(ends_with(r.output, "MIDAS error: Module file 'vq-ru8r.xm' is damaged: its header is cut short\n"))
        << r.output;
    std::ofstream(dir + "/vq-ru8r.xm") << "RIFF";
    r = run("\\r2", "--headless", dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(ends_with(r.output, "MIDAS error: Module file 'vq-ru8r.xm' is not an XM module\n")) << r.output;
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(EndToEnd, EndOfInputAtTheSetUpIsAMusicError) {
    const RunResult r = run("", "--headless");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("MIDAS error: The sound set-up got no answer"), std::string::npos) << r.output;
}

TEST(EndToEnd, WrongOptionsExitWithTwoBeforeAnythingStarts) {
    for (const char* arguments : {"--bogus", "--scale 0", "--frames /tmp/x", "--headless --every 2", "--format 9",
                                  "--start-scene 0", "--start-scene 1x", "--headless --sound device",
                                  "--sound offline", "--sound none:11025", "--record x.mp4 --size 641x480"}) {
        const RunResult r = run("\\r1", arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_NE(r.output.find("usage: retrace [options]"), std::string::npos) << arguments;
        EXPECT_EQ(r.output.find("Sound set-up"), std::string::npos) << arguments;
    }
    // The scene table bounds the start scene, and the usage lists the scenes.
    const RunResult beyond = run("\\r1", "--start-scene " + std::to_string(kScenes + 1));
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.output.find("retrace: option --start-scene needs a scene number from 1 to " + last_scene() + "\n"),
              std::string::npos) << beyond.output;
    EXPECT_EQ(run("", "--start-scene " + last_scene() + " --help").status, 0);
    const RunResult help = run("", "--help");
    EXPECT_EQ(help.status, 0);
    for (int n = 1; n <= kScenes; ++n)
        EXPECT_NE(help.output.find(" " + std::to_string(n) + " " + g_demo_scenes[n - 1].name + "\n"), std::string::npos)
            << help.output;
    const RunResult version = run("", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("retrace ", 0), 0u) << version.output;
}

// The usage or the version asked for on an output that is full or closed:
// what was asked for is not there, and the status says so.
TEST(EndToEnd, WhatWasAskedForIsAFailureWhenItCannotBeWritten) {
    const struct {
        const char *arguments, *message;
    } cases[] = {
        {"--help >/dev/full", "retrace: cannot write the usage: No space left on device"},
        {"--version >/dev/full", "retrace: cannot write the version: No space left on device"},
        {"--version >&-", "retrace: cannot write the version: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        const CommandResult r =
            run_command("cd '" RETRACE_BINARY_DIR "' && ./retrace 2>&1 </dev/null " + std::string(c.arguments));
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(EndToEnd, FramesAreWrittenWithTheirIndex) {
    const std::string dir = temp_dir();
    const RunResult r = run("\\r4", "--headless --frames '" + dir + "' --shot-at 100 --shot-at 2000");
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream index(dir + "/index.csv");
    std::string header, first, second, extra;
    std::getline(index, header);
    std::getline(index, first);
    std::getline(index, second);
    EXPECT_EQ(header, "scanout,tick,position,row,scene");
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(100,100,0,\d+,1)"))) << first;
    EXPECT_EQ(second.substr(0, 10), "2000,2000,");
    EXPECT_FALSE(std::getline(index, extra));
    EXPECT_EQ(access((dir + "/000100.png").c_str(), R_OK), 0);
    EXPECT_EQ(access((dir + "/002000.png").c_str(), R_OK), 0);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace

TEST(EndToEndAnswers, SoundAndFormatOnTheCommandLineNeedNoTyping) {
    const RunResult r = run("", "--headless --sound offline:48000 --format 4 --timeline");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("  now: offline render, in step with the display, 48000 Hz\n  (answered on the command line)\n"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("5 - BW            \n------------------\nInitializing VBE... OK"), std::string::npos);
    EXPECT_NE(r.output.find("scene 8 first_tick"), std::string::npos);
}

// A headless start at a scene is exact: from its first frame on, the run's
// timeline and each scene's digest are those of a run from the start.
TEST(EndToEndAnswers, EveryStartSceneShowsWhatAWholeRunShowsFromThere) {
    const std::string options = "--headless --sound offline --format 1 --timeline --digest";
    const std::string whole = run("", options).output;
    for (int n = 1; n <= kScenes; ++n) {
        const RunResult r = run("", options + " --start-scene " + std::to_string(n));
        EXPECT_EQ(r.status, 0) << n << r.output;
        EXPECT_EQ(r.output.find("scene " + std::to_string(n - 1) + " first_tick"), std::string::npos) << n;
        for (int later = n; later <= kScenes; ++later)
            for (const std::string& line : {"\nscene " + std::to_string(later) + " first_tick", "\ndigest scene " + std::to_string(later) + " "}) {
                const std::size_t at = whole.find(line);
                ASSERT_NE(at, std::string::npos) << line;
                const std::string expected = whole.substr(at, whole.find('\n', at + 1) - at);
                EXPECT_NE(r.output.find(expected + "\n"), std::string::npos) << "start " << n << ":" << expected;
            }
    }
}

TEST(EndToEndAnswers, StatsGiveOneRowPerScene) {
    // The last two scenes, each named as the table names it.
    const RunResult r = run("", "--headless --sound offline --format 2 --stats --start-scene " + std::to_string(kScenes - 1));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scene  frames   ticks   mean us    p95 us   mean copies   p95 copies  name\n"),
              std::string::npos);
    const std::string row = R"( +[0-9]+ +[0-9]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+  ")";
    const auto number = [](int n) { return std::string(5 - std::to_string(n).size(), ' ') + std::to_string(n); };
    EXPECT_TRUE(std::regex_search(r.output, std::regex("\n" + number(kScenes - 1) + row + g_demo_scenes[kScenes - 2].name +
                                                       "\"\n" + number(kScenes) + row + g_demo_scenes[kScenes - 1].name +
                                                       "\"\n")))
        << r.output;
    // After the table: from the menu's key to the scan-out that shows the first frame.
    EXPECT_TRUE(std::regex_search(r.output, std::regex("\n" + number(kScenes) +
                                                       R"( [^\n]*\nmenu key to first frame: [0-9]+\.[0-9] ms\n)")))
        << r.output;
}

TEST(EndToEndRecord, AShortRecordingIsAVideoWithSoundOfTheRunsLength) {
    const std::string dir = temp_dir();
    const std::string file = dir + "/scene 8's end.mp4";  // a name the shell would split
    const RunResult r = run("", "--record \"" + file + "\" --start-scene 8 --size 320x240 --timeline");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::smatch frames = [&] {
        std::smatch m;
        std::regex_search(r.output, m, std::regex(R"(scene 8 first_tick 0 last_tick \d+ frames (\d+) )"));
        return m;
    }();
    ASSERT_EQ(frames.size(), 2u) << r.output;
    // One black frame for the moment before the first scan-out, then one per scan-out.
    const int expected_frames = std::stoi(frames[1]) + 1;
    EXPECT_NE(r.output.find("recorded " + file + ": " + std::to_string(expected_frames) + " frames"), std::string::npos)
        << r.output;
    // Standard error is a pipe here: plain lines, no bar redrawn in place.
    EXPECT_EQ(r.output.find("\x1b["), std::string::npos);
    EXPECT_EQ(r.output.find('\r'), std::string::npos);

    const std::string command = "ffprobe -v error -show_entries stream=codec_type,width,height,color_range,color_space"
                                ",r_frame_rate,nb_frames,duration -of default=noprint_wrappers=1 \"" + file + "\"";
    const CommandResult probe = run_command(command);
    EXPECT_EQ(probe.status, 0);
    const std::string& info = probe.output;
    EXPECT_NE(info.find("codec_type=video\nwidth=320\nheight=240\ncolor_range=tv\ncolor_space=bt709\nr_frame_rate=75/1"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("nb_frames=" + std::to_string(expected_frames)), std::string::npos) << info;
    EXPECT_NE(info.find("codec_type=audio"), std::string::npos) << info;
    const std::smatch durations = [&] {
        std::smatch m;
        std::regex_search(info, m, std::regex(R"(duration=([0-9.]+)[^]*duration=([0-9.]+))"));
        return m;
    }();
    ASSERT_EQ(durations.size(), 3u) << info;
    const double seconds = expected_frames / 75.0;
    EXPECT_NEAR(std::stod(durations[1]), seconds, 0.05);
    EXPECT_NEAR(std::stod(durations[2]), seconds, 0.05);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Scene 6 darkens the picture on every song row 4n + 2, on the beat of an
// open hat and the bass's accent: in the video each darkening comes within a
// scan-out of that beat's onset, read back from the file as a player would.
TEST(EndToEndRecord, EachDarkeningOfSceneSixIsSeenAsItsBeatIsHeard) {
    const std::string dir = temp_dir();
    const std::string file = dir + "/scene6.mp4";
    const RunResult r = run("", "--record " + file + " --start-scene 6 --size 320x240 --key-at 450");
    ASSERT_EQ(r.status, 0) << r.output;
    RecordingTracks tracks;
    std::string why;
    ASSERT_TRUE(read_recording(file, &tracks, &why)) << why;
    const SyncOffsets sync = picture_after_sound(tracks, 0, static_cast<int>(tracks.brightness.size()), 6.0);
    EXPECT_GE(sync.events, 10);
    EXPECT_GE(sync.earliest, -1.0);
    EXPECT_LE(sync.latest, 1.0);
    EXPECT_NEAR(sync.mean, 0.0, 0.5);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(EndToEndRecord, WithoutTheEncoderNothingStarts) {
    const CommandResult r = run_command(std::string("cd '") + RETRACE_BINARY_DIR +
                                        "' && PATH=/nonexistent ./retrace --record x.mp4 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "retrace: --record needs the ffmpeg program, which is not on the PATH (Debian package ffmpeg)\n");
}

TEST(EndToEnd, AKeyInTheMiddleOfEachSceneEndsTheRunAtTheEndOfThatFrame) {
    // Where each scene runs in a whole headless run, from its timeline.
    const RunResult whole = run("", "--headless --sound offline --format 1 --timeline");
    const std::regex line(R"(scene (\d) first_tick (\d+) last_tick (\d+) )");
    int scenes = 0;
    for (std::sregex_iterator it(whole.output.begin(), whole.output.end(), line), end; it != end; ++it, ++scenes) {
        const int scene = std::stoi((*it)[1]);
        // The run starts with that scene, and the key comes halfway through it.
        const unsigned long middle = (std::stoul((*it)[3]) - std::stoul((*it)[2])) / 2;
        const unsigned long middle_tick = std::stoul((*it)[2]) + middle;
        const RunResult r = run("", "--headless --sound offline --format 1 --timeline --start-scene " +
                                        std::to_string(scene) + " --key-at " + std::to_string(middle_tick));
        EXPECT_EQ(r.status, 0) << scene;
        std::smatch last;
        ASSERT_TRUE(std::regex_search(r.output, last, std::regex(R"(scene (\d) first_tick \d+ last_tick (\d+) )")))
            << r.output;
        // The last line is the scene the key ended, one frame (one tick) after the key.
        std::string tail = r.output.substr(r.output.rfind("scene "));
        EXPECT_EQ(tail.rfind("scene " + std::to_string(scene) + " ", 0), 0u) << scene << r.output;
        EXPECT_NE(tail.find(" last_tick " + std::to_string(middle_tick) + " "), std::string::npos) << scene << tail;
    }
    EXPECT_EQ(scenes, kScenes);
}

// Where the set-up finds no sound device it says so in one line, without the
// complaints of the libraries that looked for one.
TEST(EndToEnd, WithoutASoundDeviceTheSetUpSaysSoInOneLine) {
    const CommandResult r = run_command(std::string("cd '") + RETRACE_BINARY_DIR +
                                        "' && printf '\\rx' | SDL_VIDEODRIVER=dummy ./retrace --format 1 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    if (r.output.find("(no audio device: ") == std::string::npos) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("(no audio device: "), r.output.rfind("(no audio device: "));
}

TEST(EndToEnd, WithoutADisplayTheWindowedRunSaysSoBeforeAnythingStarts) {
    // A driver SDL does not have, and no display at all, where SDL would fall
    // back on a driver that shows nothing (only naming it in SDL_VIDEODRIVER
    // chooses it).
    // Without XDG_RUNTIME_DIR the Wayland driver's library prints a line of
    // its own as SDL tries it: the message is the only one all the same.
    for (const char* environment : {"SDL_VIDEODRIVER=no-such-driver",
                                    "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY",
                                    "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR"}) {
        const CommandResult r = run_command(std::string("cd '") + RETRACE_BINARY_DIR + "' && env " + environment +
                                            " ./retrace </dev/null 2>&1");
        const std::string& out = r.output;
        EXPECT_EQ(r.status, 2) << environment << out;
        EXPECT_EQ(out.rfind("retrace: cannot open a window (", 0), 0u) << out;
        EXPECT_NE(out.find("Run 'retrace --headless' to play the demo without one, or\n"
                           "'retrace --record FILE.mp4' to record it into a video.\n"),
                  std::string::npos) << out;
        EXPECT_EQ(out.find("Sound set-up"), std::string::npos) << environment;
    }
}
