// Recording as a user runs it, and as it goes wrong: names that cannot take
// a video are refused before the run, an existing video is kept unless
// forced and then replaced only by a whole one, nothing but the destination
// is written outside the run's own folder, an encoder that fails stops the
// run at once, a signal ends the recording as a key does and a second one
// leaves nothing behind, and a video of another shape than 4:3 gets bars.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

namespace {

// A short recording: scene 8 from its start, small, until a key at tick 30.
constexpr char kShort[] = " --start-scene 8 --size 64x48 --key-at 30";

class Record : public ScratchDirTest {
protected:
    // The program in the build folder; standard input from nowhere.
    CommandResult retrace(const std::string& arguments, const std::string& before = "") {
        return run_command(before + "cd '" RETRACE_BINARY_DIR "' && ./retrace " + arguments + " </dev/null 2>&1");
    }

    // A stand-in for ffmpeg first on the PATH, to put before retrace(): when
    // its arguments hold word, it runs action (shell) first; then, unless
    // action exits, the real ffmpeg.
    std::string stand_in(const std::string& word, const std::string& action) {
        const std::string real = run_command("command -v ffmpeg").output;
        EXPECT_FALSE(real.empty());
        const std::string bin = dir_ + "/bin";
        mkdir(bin.c_str(), 0755);
        std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\ncase \" $* \" in *\" " << word << " \"*) " << action
                                       << ";; esac\nexec " << real.substr(0, real.size() - 1) << " \"$@\"\n";
        EXPECT_EQ(chmod((bin + "/ffmpeg").c_str(), 0755), 0);
        return "PATH='" + bin + "':\"$PATH\"; ";
    }

    // Every name in the folder, hidden ones too, but the stand-in's.
    std::vector<std::string> everything() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != ".." && name != "bin") names.push_back(name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The run's own folder beside the destination, while it is there.
    std::string working_folder() const {
        for (const std::string& name : everything())
            if (name.rfind(".retrace-", 0) == 0) return dir_ + "/" + name;
        return "";
    }
};

std::string contents(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string probe(const std::string& file) {
    return run_command("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + file + "' 2>&1").output;
}

// The user's own name for a plain user, where the tests run as root (who may
// write any file whatever its mode).
std::string as_plain_user() { return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

TEST_F(Record, ADestinationThatCannotTakeTheVideoIsRefusedBeforeTheRun) {
    ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("loop.mp4", (dir_ + "/loop.mp4").c_str()), 0);
    ASSERT_EQ(symlink("nowhere/x.mp4", (dir_ + "/dangling.mp4").c_str()), 0);
    const std::string not_a_container = " is not a container the recording can write: use .mp4, .m4v, .mov or .mkv";
    struct Case {
        std::string file, message;
    };
    std::vector<Case> cases = {
        {"/dev/full", "/dev/full is not a regular file"},
        {dir_ + "/folder", dir_ + "/folder is a directory"},
        {dir_ + "/noext", dir_ + "/noext has no extension to tell the video's format by: use .mp4"},
        {dir_ + "/no/such/folder.mp4", dir_ + "/no/such/folder.mp4: No such file or directory"},
        {dir_ + "/loop.mp4", dir_ + "/loop.mp4 is a loop of symbolic links"},
        {dir_ + "/dangling.mp4", dir_ + "/dangling.mp4 is a symbolic link to nothing"},
    };
    // Containers without a video or a sound track, or that cannot hold
    // H.264 and AAC, or playlists that write segment files beside them.
    for (const char* extension : {".xyz", ".webm", ".wav", ".h264", ".aac", ".yuv", ".rm", ".m3u8", ".mpd"})
        cases.push_back({dir_ + "/x" + extension, dir_ + "/x" + extension + not_a_container});
    for (const Case& c : cases) {
        const CommandResult r = retrace("--record '" + c.file + "'" + kShort);
        EXPECT_EQ(r.status, 2) << c.file << r.output;
        EXPECT_EQ(r.output.rfind("retrace: cannot record: ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sound set-up"), std::string::npos) << c.file;
    }
    EXPECT_EQ(everything(), (std::vector<std::string>{"dangling.mp4", "folder", "loop.mp4"}));
}

// ffmpeg takes a name that starts with '-' as an option, one with a colon as
// a protocol; a name as long as the folder allows has no room for a suffix.
TEST_F(Record, AnyNameIsAFileName) {
    ASSERT_EQ(symlink(RETRACE_BINARY_DIR "/vq-ru8r.xm", (dir_ + "/vq-ru8r.xm").c_str()), 0);
    const std::string longest = std::string(251, 'n') + ".MP4";
    for (const std::string& name : {std::string("-y.mp4"), std::string("a:b.mkv"), std::string("c.mov"), longest}) {
        const CommandResult r = run_command("cd '" + dir_ + "' && '" RETRACE_BINARY_DIR "/retrace' --record '" +
                                            name + "'" + kShort + " </dev/null 2>&1");
        EXPECT_EQ(r.status, 0) << name << r.output;
        EXPECT_EQ(probe(dir_ + "/" + name), "video\naudio\n") << name;
    }
    EXPECT_EQ(everything(), (std::vector<std::string>{"-y.mp4", "a:b.mkv", "c.mov", longest, "vq-ru8r.xm"}));
}

// Forced, the old file is replaced by a whole video, through a symbolic link
// to it as well; a file the user may not write is refused before the run.
TEST_F(Record, AnExistingFileIsKeptUnlessForced) {
    const std::string file = dir_ + "/run.mp4", link = dir_ + "/link.mp4";
    std::ofstream(file) << "an earlier video";
    ASSERT_EQ(symlink("run.mp4", link.c_str()), 0);
    for (const std::string& name : {file, link}) {
        const CommandResult r = retrace("--record '" + name + "'" + kShort);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(name + " exists: add --force to write over it"), std::string::npos) << r.output;
        EXPECT_EQ(contents(file), "an earlier video");
    }

    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    CommandResult r = run_command("cd '" RETRACE_BINARY_DIR "' && " + as_plain_user() + "./retrace --record '" + file +
                                  "' --force" + kShort + " </dev/null 2>&1");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("cannot write over " + file + ": Permission denied"), std::string::npos) << r.output;
    EXPECT_EQ(contents(file), "an earlier video");
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);

    r = retrace("--record '" + link + "' --force" + kShort);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(probe(file), "video\naudio\n");
    struct stat info {};
    EXPECT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(everything(), (std::vector<std::string>{"link.mp4", "run.mp4"}));
}

// Names another user could have put beside the destination in a shared
// folder (the part names of earlier versions, links to a victim) are
// neither written through nor removed.
TEST_F(Record, NothingButTheDestinationIsWrittenOutsideTheRunsOwnFolder) {
    const std::string victim = dir_ + "/victim", file = dir_ + "/out.mp4";
    std::ofstream(victim) << "someone else's";
    for (const char* part : {".audio.part", ".video.part", ".muxed.mp4"})
        ASSERT_EQ(symlink(victim.c_str(), (file + part).c_str()), 0);
    const CommandResult r = retrace("--record '" + file + "'" + kShort);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(contents(victim), "someone else's");
    EXPECT_EQ(everything(), (std::vector<std::string>{"out.mp4", "out.mp4.audio.part", "out.mp4.muxed.mp4",
                                                      "out.mp4.video.part", "victim"}));
}

// Each run writes its own parts: the first to finish puts its video in
// place, the other keeps its own and says where, and the video decodes.
TEST_F(Record, TwoRecordingsToOneNameDoNotMixTheirFrames) {
    const std::string file = dir_ + "/same.mp4";
    const std::string run = "cd '" RETRACE_BINARY_DIR "' && ./retrace --record '" + file +
                            "' --start-scene 2 --size 160x120 --key-at 150 </dev/null";
    const CommandResult r = run_command("(" + run + " >'" + dir_ + "/1.txt' 2>&1; echo $? >>'" + dir_ + "/1.txt') & " +
                                        run + " >'" + dir_ + "/2.txt' 2>&1; echo $? >>'" + dir_ + "/2.txt'; wait");
    ASSERT_EQ(r.status, 0);
    const std::string both = contents(dir_ + "/1.txt") + contents(dir_ + "/2.txt");
    EXPECT_NE(both.find("recorded " + file), std::string::npos) << both;
    EXPECT_NE(both.find(file + " was made by something else during the run: the video is kept as " + dir_ +
                        "/.retrace-"),
              std::string::npos)
        << both;
    EXPECT_EQ(probe(file), "video\naudio\n");
    EXPECT_EQ(run_command("ffmpeg -v error -i '" + file + "' -f null - 2>&1").output, "");
}

// At the mux, a disk that fills (a file size limit on the mux alone, where
// ffmpeg says so and still ends with status 0) leaves the old video as it was
// and the parts where the message says.
TEST_F(Record, AMuxThatFailsKeepsTheOldFileAndTheParts) {
    const std::string file = dir_ + "/kept.mp4";
    std::ofstream(file) << "an earlier video";
    const CommandResult r = retrace("--record '" + file + "' --force --start-scene 2 --size 320x240 --key-at 200",
                                    stand_in("copy", "trap '' XFSZ; ulimit -f 1"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("recorded "), std::string::npos) << r.output;
    EXPECT_EQ(contents(file), "an earlier video");
    const std::string folder = working_folder();
    ASSERT_NE(folder, "");
    EXPECT_NE(r.output.find("The rendered parts are kept in " + folder + ": video.part"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(file + " is as it was"), std::string::npos) << r.output;
    EXPECT_EQ(probe(folder + "/video.part"), "video\n");
    struct stat sound {};
    EXPECT_EQ(stat((folder + "/audio.part").c_str(), &sound), 0);
    EXPECT_GT(sound.st_size, 200 * 44100 * 4 / 75);
}

// A stand-in for ffmpeg that breaks while it encodes the frames and is the
// real one otherwise; or a whole disk that fills (a file size limit).
TEST_F(Record, AFailingEncoderStopsTheRunAtOnceWithItsMessage) {
    const struct {
        const char* what;
        const char* encoding;  // what the stand-in does with the frames; nullptr: the real ffmpeg
        const char* limit;
        const char* message;
    } cases[] = {
        {"killed", "head -c 100000 >/dev/null; kill -9 $$", "", "ffmpeg was killed by signal 9"},
        {"broken", "echo \"Unknown encoder 'libx264'\" >&2; exit 1", "", "ffmpeg says:\n  Unknown encoder 'libx264'"},
        {"disk full", nullptr, "trap '' XFSZ; ulimit -f 200; ", "File too large"},
    };
    for (const auto& c : cases) {
        std::string before = c.limit;
        if (c.encoding) before += stand_in("rawvideo", c.encoding);
        const std::string file = dir_ + "/out.mp4";
        // Scene 8 whole would be over 2000 frames.
        const CommandResult r = retrace("--record '" + file + "' --start-scene 8 --size 320x240", before);
        EXPECT_EQ(r.status, 1) << c.what << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << r.output;
        const std::size_t after = r.output.find("stopped after ");
        if (after != std::string::npos) {
            EXPECT_LT(std::stoi(r.output.substr(after + 14)), 400) << c.what << r.output;
        }
        EXPECT_EQ(r.output.find("recorded "), std::string::npos) << c.what;
        EXPECT_EQ(everything(), std::vector<std::string>{}) << c.what;
    }
}

// How ffmpeg is found and heard: a folder of that name on the PATH is passed
// over as a shell would; its reason for failing the check reaches the user
// with standard input closed (when the check's messages once took
// descriptor 0, and ffmpeg's /dev/null then took their place).
TEST_F(Record, TheEncoderIsFoundAndHeardAsAShellWould) {
    const std::string file = dir_ + "/found.mp4";
    ASSERT_EQ(mkdir((dir_ + "/shadow").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/shadow/ffmpeg").c_str(), 0755), 0);
    CommandResult r = retrace("--record '" + file + "'" + kShort, "PATH='" + dir_ + "/shadow':\"$PATH\"; ");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(probe(file), "video\naudio\n");

    r = run_command(stand_in("lavfi", "echo 'Unknown encoder libx264' >&2; exit 1") + "cd '" RETRACE_BINARY_DIR
                    "' && ./retrace --record '" + dir_ + "/refused.mp4'" + kShort + " <&- 2>&1");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("ffmpeg says:\n  Unknown encoder libx264"), std::string::npos) << r.output;
}

// Standard input, output or error closed: the files opened later must not
// take their descriptors (the sound part once took the dialog's text and the
// progress lines). The sound is the same as with all three open.
TEST_F(Record, ClosedStandardDescriptorsLeaveTheSoundAsItIs) {
    const auto sound_of = [&](const std::string& name, const std::string& redirect) {
        const std::string file = dir_ + "/" + name + ".mp4";
        const CommandResult r = run_command("cd '" RETRACE_BINARY_DIR "' && ./retrace --record '" + file +
                                            "' --size 64x48 --key-at 300 </dev/null >/dev/null 2>&1 " + redirect);
        EXPECT_EQ(r.status, 0) << redirect;
        return run_command("ffmpeg -v error -i '" + file + "' -f s16le - | od -An -tx1 | md5sum").output;
    };
    const std::string open = sound_of("open", "");
    const struct {
        const char *name, *redirect;
    } cases[] = {{"input", "<&-"}, {"output", ">&-"}, {"error", "2>&-"}, {"all", "<&- >&- 2>&-"}};
    for (const auto& c : cases) EXPECT_EQ(sound_of(c.name, c.redirect), open) << c.redirect;
}

// A signal that comes while the frames are encoded, or during the mux.
// Started in a process group of its own, as a shell starts a job; the signal
// goes to the whole group, as Ctrl+C on a terminal sends it.
class RecordSignal : public Record {
protected:
    struct Ending {
        int status = 0;
        std::string output;
    };
    // Records into file, sends signals (20 ms apart) once ready() holds, and
    // waits for the end.
    Ending record_and_signal(const std::string& file, const std::vector<int>& signals,
                             const std::function<bool()>& ready, const std::string& before = "") {
        const std::string log = dir_ + "/log.txt";
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            const std::string command = before + "cd '" RETRACE_BINARY_DIR "' && exec ./retrace --record '" + file +
                                        "' --start-scene 2 --size 64x48 --key-at 900 </dev/null >'" + log + "' 2>&1";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        Ending ending;
        if (child <= 0) return ending;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int number : signals) {
            kill(-child, number);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        waitpid(child, &ending.status, 0);
        ending.output = contents(log);
        std::remove(log.c_str());
        return ending;
    }
    // Once some sound is rendered, the scenes are under way (the run is
    // 900 ticks of video).
    bool sound_under_way() {
        struct stat info {};
        const std::string folder = working_folder();
        return !folder.empty() && stat((folder + "/audio.part").c_str(), &info) == 0 && info.st_size > 200000;
    }
    // A process that names the run's folder in its arguments: an encoder
    // that outlived the program.
    bool encoders_left() const { return a_process_names(dir_ + "/.retrace-"); }
};

TEST_F(RecordSignal, OneSignalEndsTheRecordingAsAKeyDoesAndThenEndsTheProgram) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string file = dir_ + "/cut.mp4";
        const Ending e = record_and_signal(file, {number}, [&] { return sound_under_way(); });
        ASSERT_TRUE(WIFSIGNALED(e.status)) << number << e.output;
        EXPECT_EQ(WTERMSIG(e.status), number) << e.output;
        EXPECT_NE(e.output.find("recorded " + file + " (cut short by SIG"), std::string::npos) << e.output;
        EXPECT_EQ(probe(file), "video\naudio\n") << number;
        EXPECT_EQ(everything(), std::vector<std::string>{"cut.mp4"}) << number;
        std::remove(file.c_str());
    }
}

// The mux is held back a second by a stand-in that says when it starts. One
// signal then lets it finish a whole video, not one cut short; a second one
// there, or while the frames are encoded, ends the encoders and leaves no
// file of the run.
TEST_F(RecordSignal, ASecondSignalLeavesNothingBehindAndTheMuxSaysWhatItDid) {
    const std::string file = dir_ + "/end.mp4", muxing = dir_ + "/muxing";
    const std::string held_mux = stand_in("copy", "touch '" + muxing + "'; sleep 1");
    const auto mux_started = [&] { return access(muxing.c_str(), F_OK) == 0; };
    Ending e = record_and_signal(file, {SIGTERM}, mux_started, held_mux);
    ASSERT_TRUE(WIFSIGNALED(e.status)) << e.output;
    EXPECT_NE(e.output.find("recorded " + file + ": "), std::string::npos) << e.output;
    EXPECT_EQ(probe(file), "video\naudio\n");
    EXPECT_EQ(everything(), (std::vector<std::string>{"end.mp4", "muxing"}));
    std::remove(file.c_str());
    std::remove(muxing.c_str());

    const struct {
        const char* when;
        std::function<bool()> ready;
    } cases[] = {{"encoding", [&] { return sound_under_way(); }}, {"muxing", mux_started}};
    for (const auto& c : cases) {
        e = record_and_signal(file, {SIGTERM, SIGTERM}, c.ready, held_mux);
        ASSERT_TRUE(WIFSIGNALED(e.status)) << c.when << e.output;
        EXPECT_EQ(WTERMSIG(e.status), SIGTERM) << c.when;
        EXPECT_NE(e.output.find("retrace: SIGTERM ended the recording before it was finished: no video was written "
                                "to " + file),
                  std::string::npos)
            << c.when << e.output;
        EXPECT_EQ(e.output.find("recorded "), std::string::npos) << c.when << e.output;
        std::remove(muxing.c_str());
        EXPECT_EQ(everything(), std::vector<std::string>{}) << c.when;
        EXPECT_FALSE(encoders_left()) << c.when;
    }
}

// 640x360 takes the picture at 480x360 between bars of 80 columns.
TEST_F(Record, AVideoOfAnotherShapeHasThePictureAtFourToThreeBetweenBars) {
    const std::string file = dir_ + "/wide.mp4";
    const CommandResult r = retrace("--record '" + file + "' --start-scene 2 --size 640x360 --key-at 300");
    ASSERT_EQ(r.status, 0) << r.output;
    // The luma of the last frame, one byte a pixel.
    const CommandResult frame = run_command("ffmpeg -v error -sseof -0.1 -i '" + file +
                                            "' -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
    ASSERT_EQ(frame.output.size(), 640u * 360u);
    int brightest_bar = 0, brightest_picture = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const int v = static_cast<unsigned char>(frame.output[static_cast<std::size_t>(y) * 640 + x]);
            int& brightest = x < 80 || x >= 560 ? brightest_bar : brightest_picture;
            brightest = std::max(brightest, v);
        }
    EXPECT_LE(brightest_bar, 20);
    EXPECT_GE(brightest_picture, 100);
}

}  // namespace
