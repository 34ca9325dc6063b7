// What goes wrong around a headless run, and what the program then says and
// ends with: frames that cannot be written, a song that never reaches a
// scene, messages on the streams they belong to, reports that cannot be
// written, input that ends at the menu.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

namespace {

class Failures : public ScratchDirTest {
protected:
    // The program from the build folder (before: shell commands ahead of it,
    // such as limits it inherits).
    static CommandResult retrace(const std::string& arguments, const std::string& before = "") {
        return run_command(before + "cd '" RETRACE_BINARY_DIR "' && ./retrace " + arguments + " 2>&1");
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::vector<std::string> pngs() const {
        std::vector<std::string> names;
        for (const std::string& n : files())
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) names.push_back(n);
        return names;
    }

    // Every line of the index is whole and names a PNG file written whole.
    // Returns the lines.
    int expect_index_of_whole_frames() const {
        const std::string index = read("index.csv");
        EXPECT_EQ(index.rfind("scanout,tick,position,row,scene\n", 0), 0u) << index.substr(0, 40);
        EXPECT_TRUE(index.empty() || index.back() == '\n') << "the last line is cut short";
        const std::regex line(R"((\d+),\d+,\d+,\d+,\d\n)");
        int lines = 0;
        for (std::sregex_iterator it(index.begin(), index.end(), line), end; it != end; ++it, ++lines) {
            char name[32];
            std::snprintf(name, sizeof name, "%06lu.png", std::stoul((*it)[1]));
            const std::string png = read(name);
            static const char kEnd[] = "IEND\xAE\x42\x60\x82";
            EXPECT_TRUE(png.size() > 8 && png.compare(png.size() - 8, 8, kEnd, 8) == 0) << name << " is not whole";
        }
        return lines;
    }
};

// Each PNG file may hold at most 50 kB (a full disk for frames that grow
// with the picture): the frame that outgrows it ends the run.
TEST_F(Failures, TheFirstFrameThatCannotBeWrittenEndsTheRun) {
    const CommandResult r = retrace("--headless --sound offline --format 1 --start-scene 2 --frames '" + dir_ +
                                        "' </dev/null",
                                    "trap '' XFSZ; ulimit -f 100; ");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(std::regex_search(r.output, std::regex("retrace: cannot write frames: " + dir_ +
                                                       R"(/\d{6}\.png: File too large\n)")))
        << r.output;
    const int lines = expect_index_of_whole_frames();
    EXPECT_GT(lines, 0) << "the early, darker frames fit";
    EXPECT_EQ(static_cast<std::size_t>(lines), pngs().size()) << "the frame cut short is gone";

    // A limit of 512 bytes fails a write inside the PNG writer, whose own
    // report of it stays out of the one message.
    const CommandResult first = retrace("--headless --sound offline --format 1 --start-scene 2 --frames '" + dir_ +
                                            "/first' </dev/null",
                                        "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(first.status, 1) << first.output;
    EXPECT_NE(first.output.find("retrace: cannot write frames: " + dir_ + "/first/"), std::string::npos)
        << first.output;
    EXPECT_EQ(first.output.find("libpng"), std::string::npos) << first.output;
}

TEST_F(Failures, AFramesRunKilledAnywhereLeavesAnIndexOfWholeFrames) {
    const pid_t child = fork();
    if (child == 0) {
        const std::string command = "cd '" RETRACE_BINARY_DIR "' && exec ./retrace --headless --sound offline"
                                    " --format 1 --start-scene 3 --frames '" + dir_ + "' </dev/null >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pngs().size() < 300 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const int lines = expect_index_of_whole_frames();
    EXPECT_GE(lines, 250);
    // The frame being written when the kill came may be there, not yet named.
    EXPECT_LE(pngs().size() - static_cast<std::size_t>(lines), 1u);
}

TEST_F(Failures, FramesOfAnEarlierRunAreKeptUnlessForced) {
    const std::string frames =
        "--headless --sound offline --format 1 --start-scene 8 --key-at 3 --frames '" + dir_ + "'";
    ASSERT_EQ(retrace(frames + " </dev/null").status, 0);
    const CommandResult again = retrace(frames + " </dev/null");
    EXPECT_EQ(again.status, 2) << again.output;
    EXPECT_NE(again.output.find("retrace: cannot write frames: " + dir_ +
                                " holds frames of an earlier run: add --force to write over them"),
              std::string::npos) << again.output;
    EXPECT_EQ(retrace(frames + " --force </dev/null").status, 0);
    EXPECT_EQ(static_cast<std::size_t>(expect_index_of_whole_frames()), pngs().size());
}

// Ended at the set-up (Esc), a run leaves an index with no row: no frames of
// its own for the next run to keep.
TEST_F(Failures, ARunThatEndedBeforeItsFirstFrameLeavesNothingToKeep) {
    const std::string frames = "--headless --format 1 --start-scene 8 --key-at 3 --frames '" + dir_ + "'";
    const CommandResult cancelled =
        run_command("cd '" RETRACE_BINARY_DIR "' && printf '\\033' | ./retrace " + frames + " 2>&1");
    ASSERT_EQ(cancelled.status, 1) << cancelled.output;
    EXPECT_NE(cancelled.output.find("User exit!"), std::string::npos) << cancelled.output;
    EXPECT_EQ(read("index.csv"), "scanout,tick,position,row,scene\n");
    const CommandResult again = retrace(frames + " --sound offline </dev/null");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(static_cast<std::size_t>(expect_index_of_whole_frames()), pngs().size());
    EXPECT_FALSE(pngs().empty());
}

TEST_F(Failures, AShotPastTheEndOfTheRunIsNamed) {
    const CommandResult r = retrace("--headless --sound offline --format 1 --start-scene 8 --key-at 16150 --frames '" +
                                    dir_ + "' --shot-at 10 --shot-at 17000 --shot-at 90000 </dev/null");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("retrace: warning: nothing captured for --shot-at 17000, 90000: the run ended at tick 16150\n"),
              std::string::npos) << r.output;
    EXPECT_EQ(pngs().size(), 1u);
}

// The module with its order list cut to 12 positions, the last of which it
// loops on: scene 3 waits for position 14.
TEST_F(Failures, ASongThatNeverReachesAScenesPositionEndsOnceItHasLooped) {
    std::string module;
    {
        std::ifstream in(RETRACE_BINARY_DIR "/vq-ru8r.xm", std::ios::binary);
        module.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(module.size(), 80u);
    module[64] = 12;  // song length
    module[65] = 0;
    module[66] = 11;  // restart position
    module[67] = 0;
    std::ofstream(dir_ + "/vq-ru8r.xm", std::ios::binary) << module;
    const std::string message =
        "MIDAS error: Scene 3 waits for song position 14, which the song never reaches: it has played a whole loop "
        "since the scene began without getting there\n";
    for (const std::string& mode : {std::string("--headless --sound offline --format 1"),
                                    "--record '" + dir_ + "/short.mp4' --size 64x48"}) {
        // Bounded: without the check the run would never end.
        const CommandResult r = run_command("cd '" + dir_ + "' && timeout 300 '" RETRACE_BINARY_DIR "/retrace' " +
                                            mode + " </dev/null 2>&1");
        EXPECT_EQ(r.status, 255) << mode << r.output.substr(r.output.size() > 400 ? r.output.size() - 400 : 0);
        EXPECT_NE(r.output.find(message), std::string::npos) << mode;
    }
    EXPECT_EQ(access((dir_ + "/short.mp4").c_str(), F_OK), -1);
}

// The demo's errors go where the DOS original printed them, standard output,
// and to standard error too when that is another file; once where both are
// one.
TEST_F(Failures, TheDemosErrorsReachStandardErrorToo) {
    const std::string message = "MIDAS error: Unable to open module file 'vq-ru8r.xm': No such file or directory\n";
    const CommandResult apart = run_command("cd '" + dir_ + "' && printf '\\r1' | '" RETRACE_BINARY_DIR
                                            "/retrace' --headless >out.txt 2>err.txt; echo $?");
    EXPECT_EQ(apart.output, "255\n");
    const std::string out = read("out.txt"), err = read("err.txt");
    EXPECT_TRUE(out.size() >= message.size() && out.compare(out.size() - message.size(), message.size(), message) == 0)
        << out;
    EXPECT_EQ(err, message);
    const CommandResult together = run_command("cd '" + dir_ + "' && printf '\\r1' | '" RETRACE_BINARY_DIR
                                               "/retrace' --headless 2>&1");
    EXPECT_EQ(together.output.find("MIDAS error"), together.output.rfind("MIDAS error")) << together.output;
}

// Runs that never reach the scenes print no reports; a recording of one
// writes nothing and keeps the music error's status.
TEST_F(Failures, ARunThatNeverStartedReportsNothing) {
    const CommandResult cancelled = run_command("cd '" RETRACE_BINARY_DIR "' && printf '\\033' | ./retrace --headless"
                                                " --timeline --stats --digest 2>&1");
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_TRUE(cancelled.output.size() > 11 &&
                cancelled.output.compare(cancelled.output.size() - 11, 11, "User exit!\n") == 0) << cancelled.output;
    const CommandResult no_module = run_command("cd '" + dir_ + "' && '" RETRACE_BINARY_DIR "/retrace' --record '" +
                                                dir_ + "/x.mp4' --size 64x48 --digest </dev/null 2>&1");
    EXPECT_EQ(no_module.status, 255) << no_module.output;
    EXPECT_NE(no_module.output.find("MIDAS error: Unable to open module file"), std::string::npos);
    EXPECT_NE(no_module.output.find("no video was written to " + dir_ + "/x.mp4"), std::string::npos)
        << no_module.output;
    EXPECT_EQ(no_module.output.find("digest"), std::string::npos) << no_module.output;
}

TEST_F(Failures, EndOfInputAtTheDisplayMenuSaysSo) {
    const CommandResult r = run_command("cd '" RETRACE_BINARY_DIR "' && printf '\\r' | ./retrace --headless 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("retrace: input ended while the program waited for a key\n"), std::string::npos)
        << r.output;
}

TEST_F(Failures, AReportThatCannotBeWrittenEndsWithStatusOne) {
    for (const char* report : {"timeline", "stats", "digest"}) {
        const CommandResult r = run_command("cd '" RETRACE_BINARY_DIR "' && ./retrace --headless --sound offline"
                                            " --format 1 --start-scene 8 --key-at 5 --" + std::string(report) +
                                            " </dev/null 2>&1 >/dev/full");
        EXPECT_EQ(r.status, 1) << report << r.output;
        EXPECT_EQ(r.output, std::string("retrace: cannot write the ") + report + ": No space left on device\n");
    }
}

}  // namespace
