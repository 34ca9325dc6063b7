// Recording as a user runs it, and as it goes wrong: names that cannot take
// a video are refused before the run, an existing video is kept unless
// forced, an encoder that fails stops the run at once, a signal ends the
// recording as a key does, and a video of another shape than 4:3 gets bars.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
};

bool has_part_file(const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (n.find(".part") != std::string::npos) return true;
    return false;
}

std::string probe(const std::string& file) {
    return run_command("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + file + "' 2>&1").output;
}

TEST_F(Record, ADestinationThatCannotTakeTheVideoIsRefusedBeforeTheRun) {
    ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0755), 0);
    const struct {
        std::string file, message;
    } cases[] = {
        {"/dev/full", "/dev/full is not a regular file"},
        {dir_ + "/folder", dir_ + "/folder is a directory"},
        {dir_ + "/noext", dir_ + "/noext has no extension to tell the video's format by"},
        {dir_ + "/x.xyz", "Unable to find a suitable output format for '" + dir_ + "/x.xyz'"},
        {dir_ + "/x.webm", "Only VP8 or VP9 or AV1 video"},
        {dir_ + "/no/such/folder.mp4", dir_ + "/no/such/folder.mp4: No such file or directory"},
    };
    for (const auto& c : cases) {
        const CommandResult r = retrace("--record '" + c.file + "'" + kShort);
        EXPECT_EQ(r.status, 2) << c.file << r.output;
        EXPECT_EQ(r.output.rfind("retrace: cannot record: ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sound set-up"), std::string::npos) << c.file;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"folder"});
}

// ffmpeg takes a name that starts with '-' as an option, one with a colon as
// a protocol.
TEST_F(Record, AnyNameIsAFileName) {
    ASSERT_EQ(symlink(RETRACE_BINARY_DIR "/vq-ru8r.xm", (dir_ + "/vq-ru8r.xm").c_str()), 0);
    for (const char* name : {"-y.mp4", "a:b.mkv"}) {
        const CommandResult r = run_command("cd '" + dir_ + "' && '" RETRACE_BINARY_DIR "/retrace' --record '" +
                                            name + "'" + kShort + " </dev/null 2>&1");
        EXPECT_EQ(r.status, 0) << name << r.output;
        EXPECT_EQ(probe(dir_ + "/" + name), "video\naudio\n") << name;
    }
    EXPECT_FALSE(has_part_file(files()));
}

TEST_F(Record, AnExistingFileIsKeptUnlessForced) {
    const std::string file = dir_ + "/run.mp4";
    std::ofstream(file) << "an earlier video";
    CommandResult r = retrace("--record '" + file + "'" + kShort);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(file + " exists: add --force to write over it"), std::string::npos) << r.output;
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier video");

    r = retrace("--record '" + file + "' --force" + kShort);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(probe(file), "video\naudio\n");
}

// A stand-in for ffmpeg that breaks while it encodes the frames and is the
// real one otherwise; or a whole disk that fills (a file size limit).
TEST_F(Record, AFailingEncoderStopsTheRunAtOnceWithItsMessage) {
    const std::string real = run_command("command -v ffmpeg").output;
    ASSERT_FALSE(real.empty());
    const std::string fake = dir_ + "/bin";
    ASSERT_EQ(mkdir(fake.c_str(), 0755), 0);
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
        if (c.encoding) {
            std::ofstream(fake + "/ffmpeg") << "#!/bin/sh\ncase \" $* \" in *\" rawvideo \"*) " << c.encoding
                                            << ";; esac\nexec " << real.substr(0, real.size() - 1) << " \"$@\"\n";
            EXPECT_EQ(chmod((fake + "/ffmpeg").c_str(), 0755), 0);
            before += "PATH='" + fake + "':\"$PATH\"; ";
        }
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
        const std::vector<std::string> left = files();
        EXPECT_FALSE(has_part_file(left)) << c.what;
        EXPECT_EQ(access(file.c_str(), F_OK), -1) << c.what;
    }
}

// Started in a process group of its own, as a shell starts a job; the signal
// goes to the whole group, as Ctrl+C on a terminal sends it.
TEST_F(Record, ASignalEndsTheRecordingAsAKeyDoesAndThenEndsTheProgram) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string file = dir_ + "/cut.mp4";
        const std::string log = dir_ + "/log.txt";
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            const std::string command = "cd '" RETRACE_BINARY_DIR "' && exec ./retrace --record '" + file +
                                        "' --start-scene 2 --size 64x48 </dev/null >'" + log + "' 2>&1";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Once some sound is rendered, the scenes are under way (scene 2
        // alone lasts over 40 s of video).
        struct stat info {};
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((stat((file + ".audio.part").c_str(), &info) != 0 || info.st_size < 200000) &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(-child, number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::ifstream in(log);
        const std::string output(std::istreambuf_iterator<char>(in), {});
        ASSERT_TRUE(WIFSIGNALED(status)) << number << output;
        EXPECT_EQ(WTERMSIG(status), number) << output;
        EXPECT_NE(output.find("recorded " + file + " (cut short by SIG"), std::string::npos) << output;
        EXPECT_EQ(probe(file), "video\naudio\n") << number;
        EXPECT_FALSE(has_part_file(files())) << number;
        std::remove(file.c_str());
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
