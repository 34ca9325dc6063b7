/*
 * Forks, runs the body in the child with its standard output on one pipe and its final video mode
 * on another, and reads both pipes to their end before collecting the exit status.
 */
#include "tests/support/child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/video/adapter.h"

namespace {

int mode_pipe = -1;

void report_mode_at_exit() {
    const unsigned char mode = adapter_bios_mode();
    if (write(mode_pipe, &mode, 1) != 1) _exit(250);
}

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

ChildResult run_in_child(const std::function<int()>& body) {
    int out[2], mode[2];
    if (pipe(out) != 0 || pipe(mode) != 0) return {};
    // Text still buffered here would be copied by the fork and printed by the child as well.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        close(mode[0]);
        dup2(out[1], STDOUT_FILENO);
        close(out[1]);
        mode_pipe = mode[1];
        // Registered before the body runs, so it fires even when the body calls exit itself.
        std::atexit(report_mode_at_exit);
        std::exit(body());
    }
    // The reads below reach end of file only once no write end is open.
    close(out[1]);
    close(mode[1]);
    ChildResult result;
    result.output = drain(out[0]);
    const std::string mode_byte = drain(mode[0]);
    close(out[0]);
    close(mode[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (mode_byte.size() == 1) result.final_video_mode = static_cast<unsigned char>(mode_byte[0]);
    return result;
}
