// The recorder's ffmpeg processes when a signal ends the program: one that
// another thread is starting at that moment ends with the rest, and none
// starts after.

#include "platform/host/recorder_encoder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/processes.h"
#include "tests/support/scratch_dir.h"

namespace {

using RecorderEncoder = ScratchDirTest;

// A thread starts a stand-in ffmpeg that waits, kills it and waits for it,
// over and over, while the main thread ends the encoders as a signal's
// handler does and then the program with its threads (in a child, since the
// end is for good). Each time at another moment of a start: no stand-in
// outlives the program.
TEST_F(RecorderEncoder, AnEncoderBeingStartedInAnotherThreadEndsWithTheProgram) {
    const std::string bin = dir_ + "/bin", marker = dir_ + "/started";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\nsleep 5\n";
    ASSERT_EQ(chmod((bin + "/ffmpeg").c_str(), 0755), 0);
    for (int trial = 0; trial < 100; ++trial) {
        const pid_t child = fork();
        if (child == 0) {
            setenv("PATH", bin.c_str(), 1);
            std::string why;
            if (!recorder_find_encoder(&why)) _exit(3);
            std::thread starter([&] {
                for (pid_t pid; (pid = spawn_encoder({marker}, nullptr, nullptr)) > 0;) {
                    kill(pid, SIGKILL);
                    wait_for(pid);
                }
            });
            std::this_thread::sleep_for(std::chrono::microseconds(2000 + 97 * trial));
            end_encoders_now();
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(a_process_names(marker)) << "trial " << trial;
    }
}

}  // namespace
