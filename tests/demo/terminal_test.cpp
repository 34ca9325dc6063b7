// The program on a real terminal (a pseudo-terminal): keys arrive raw and
// unechoed, and the terminal's settings come back however the program ends
// (signals, a broken pipe, a display that goes away) and while it is stopped;
// a job in the background leaves them alone.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How the program is started on the terminal.
struct Launch {
    std::vector<std::string> arguments = {"--headless"};
    std::vector<std::pair<std::string, std::string>> environment;
    bool closed_output = false;  // standard output a pipe whose reader is gone
    unsigned short columns = 80;  // the terminal's width
    // The program alone on the terminal, or as a shell starts a job: in a
    // process group of its own, in the terminal's foreground or behind it.
    enum { alone, foreground_job, background_job } as = alone;
};

// What the job's parent ends with when the job was stopped by the terminal.
constexpr int kJobStopped = 99;

class Terminal {
public:
    // Starts the demo on a new pseudo-terminal, from the build folder.
    explicit Terminal(const Launch& launch = {}) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = launch.columns;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) run(launch);
    }
    ~Terminal() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }

    // The process group in the terminal's foreground: the job's.
    pid_t foreground() { return tcgetpgrp(master_); }

    // Reads until the output holds text (or 10 s pass).
    bool wait_for(const std::string& text) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return false;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    void signal(int number) { kill(pid_, number); }

    int wait_status() {
        int status = 0;
        // Keep draining the output so the program never blocks writing it.
        while (waitpid(pid_, &status, WNOHANG) == 0) wait_for("\x01never");
        waited_ = true;
        return status;
    }

    // As wait_status, but false if it has not ended within the time; then
    // what it wrote last is read too.
    bool ended_within(std::chrono::seconds time, int* status) {
        const auto give_up = std::chrono::steady_clock::now() + time;
        while (waitpid(pid_, status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            read_some(20);
        }
        waited_ = true;
        while (read_some(0)) {
        }
        return true;
    }

    // The terminal line discipline as the program left it.
    tcflag_t local_flags() {
        termios t{};
        tcgetattr(master_, &t);
        return t.c_lflag;
    }

    const std::string& output() const { return output_; }

private:
    // What the program wrote, if anything comes within timeout_ms.
    bool read_some(int timeout_ms) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, timeout_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    [[noreturn]] static void run(const Launch& launch) {
        if (chdir(RETRACE_BINARY_DIR) != 0) _exit(120);
        for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
        if (launch.closed_output) {
            int fds[2];
            if (pipe(fds) != 0) _exit(122);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        std::vector<char*> argv{const_cast<char*>("retrace")};
        for (const std::string& a : launch.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (launch.as == Launch::alone) {
            execv("./retrace", argv.data());
            _exit(121);
        }
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            if (launch.as == Launch::foreground_job) {
                std::signal(SIGTTOU, SIG_IGN);  // as a shell hands the terminal over
                tcsetpgrp(STDIN_FILENO, getpgrp());
                std::signal(SIGTTOU, SIG_DFL);
            }
            execv("./retrace", argv.data());
            _exit(121);
        }
        for (;;) {
            int status = 0;
            if (waitpid(job, &status, WUNTRACED) < 0) _exit(123);
            if (WIFSTOPPED(status)) {
                if (launch.as == Launch::foreground_job) continue;  // the test stops and continues it
                kill(job, SIGKILL);
                _exit(kJobStopped);
            }
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool waited_ = false;
    std::string output_;
};

constexpr tcflag_t kCooked = ICANON | ECHO | ISIG;

TEST(Terminal, RawWhileRunningAndRestoredAfterANormalEnd) {
    Terminal t;
    ASSERT_TRUE(t.wait_for("Enter accepts, Esc cancels"));
    EXPECT_EQ(t.local_flags() & kCooked, 0u);  // raw: no line editing, no echo, Ctrl+C a key
    t.type("\r1");
    ASSERT_TRUE(t.wait_for("VBE version : 2.0"));
    t.type("\x03");  // Ctrl+C in raw mode is just a key: it ends the demo normally
    const int status = t.wait_status();
    ASSERT_TRUE(WIFEXITED(status)) << t.output();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(t.local_flags() & kCooked, kCooked);
}

TEST(Terminal, SignalsRestoreTheTerminalAndEndWithTheSignal) {
    struct Case {
        const char* where;
        const char* keys;
        const char* wait_for;
    };
    const Case places[] = {
        {"set-up dialog", "", "Enter accepts, Esc cancels"},
        {"display menu", "\r", "5 - BW"},
        {"scenes", "\r1", "VBE version : 2.0"},
    };
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Case& place : places) {
            Terminal t;
            ASSERT_TRUE(t.wait_for("Enter accepts, Esc cancels")) << place.where;
            t.type(place.keys);
            ASSERT_TRUE(t.wait_for(place.wait_for)) << place.where;
            t.signal(number);
            const int status = t.wait_status();
            ASSERT_TRUE(WIFSIGNALED(status)) << place.where << " " << number;
            EXPECT_EQ(WTERMSIG(status), number) << place.where;  // the shell sees 128 + signal
            EXPECT_EQ(t.local_flags() & kCooked, kCooked) << place.where << " " << number;
        }
    }
}

// Standard output into a pipe that no one reads any more, as under
// `retrace ... | head -1` once head has its line.
TEST(Terminal, ABrokenPipeRestoresTheTerminalAndEndsWithTheSignal) {
    Launch launch;
    launch.arguments = {"--headless", "--sound", "offline", "--format", "1", "--timeline"};
    launch.closed_output = true;
    Terminal t(launch);
    const int status = t.wait_status();
    ASSERT_TRUE(WIFSIGNALED(status)) << t.output();
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_EQ(t.local_flags() & kCooked, kCooked);
}

// A job started in the background (`retrace ... &` in an interactive shell)
// leaves the terminal alone: setting its modes from there would stop it.
TEST(Terminal, AJobInTheBackgroundLeavesTheTerminalAlone) {
    const std::string video = "/tmp/retrace-background-" + std::to_string(getpid()) + ".mp4";
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"--headless", "--sound", "offline", "--format", "1"},
          std::vector<std::string>{"--record", video, "--size", "64x48"}}) {
        Launch launch;
        launch.arguments = run;
        launch.arguments.insert(launch.arguments.end(), {"--start-scene", "8", "--key-at", "20"});
        launch.as = Launch::background_job;
        Terminal t(launch);
        const int status = t.wait_status();
        ASSERT_TRUE(WIFEXITED(status)) << run[0];
        EXPECT_EQ(WEXITSTATUS(status), 0) << run[0] << (WEXITSTATUS(status) == kJobStopped ? ": stopped" : "")
                                          << t.output();
        EXPECT_EQ(t.local_flags() & kCooked, kCooked);
    }
    EXPECT_EQ(std::remove(video.c_str()), 0) << "the recording was made";
}

// Stopped (SIGTSTP) the terminal is the shell's again; continued, the keys
// are raw again.
TEST(Terminal, StoppedTheTerminalIsRestoredAndContinuedItIsRawAgain) {
    Launch launch;
    launch.as = Launch::foreground_job;
    Terminal t(launch);
    ASSERT_TRUE(t.wait_for("Enter accepts, Esc cancels"));
    const pid_t job = t.foreground();
    ASSERT_GT(job, 0);
    EXPECT_EQ(t.local_flags() & kCooked, 0u);
    kill(job, SIGTSTP);
    // Until the kernel reports it stopped.
    const auto stopped = [job] {
        std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const std::size_t paren = text.rfind(')');
        return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T';
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stopped() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(stopped());
    EXPECT_EQ(t.local_flags() & kCooked, kCooked);
    kill(job, SIGCONT);
    while ((t.local_flags() & kCooked) != 0 && std::chrono::steady_clock::now() < give_up + std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t.local_flags() & kCooked, 0u);
    t.type("\r1");
    ASSERT_TRUE(t.wait_for("VBE version : 2.0"));
    t.type("x");
    const int status = t.wait_status();
    ASSERT_TRUE(WIFEXITED(status)) << t.output();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(t.local_flags() & kCooked, kCooked);
}

// An X server of its own (Xvfb, which the set-up script installs), taken
// away while the window plays.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and then its newline: the pipe stays
        // open until the newline has come (a write into a closed pipe is a
        // fatal error to the server) and for as long as the server runs.
        read_end_ = fds[0];
        std::string number;
        pollfd fd{read_end_, POLLIN, 0};
        char c = 0;
        while (c != '\n' && poll(&fd, 1, 10000) > 0 && read(read_end_, &c, 1) == 1)
            if (c != '\n') number += c;
        if (c == '\n' && !number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        go_away();
        if (read_end_ >= 0) close(read_end_);
    }
    void go_away() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    int read_end_ = -1;
    std::string display_;
};

TEST(Terminal, WhenTheDisplayGoesAwayTheProgramSaysSoAndEnds) {
    if (std::system("command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    XServer x;
    ASSERT_FALSE(x.display().empty());
    Launch launch;
    launch.arguments = {"--sound", "none", "--format", "1"};
    launch.environment = {{"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}};
    Terminal t(launch);
    ASSERT_TRUE(t.wait_for("VBE version : 2.0")) << t.output();
    EXPECT_EQ(t.local_flags() & kCooked, 0u);
    x.go_away();
    int status = 0;
    ASSERT_TRUE(t.ended_within(std::chrono::seconds(10), &status)) << "it hangs" << t.output();
    ASSERT_TRUE(WIFEXITED(status)) << WTERMSIG(status) << t.output();
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(t.output().find("retrace: the display went away"), std::string::npos) << t.output();
    EXPECT_EQ(t.local_flags() & kCooked, kCooked);
}

}  // namespace

// On a terminal narrower than the progress bar's line, each redraw keeps to
// one row, so that it replaces the last one instead of leaving it wrapped.
TEST(Terminal, TheRecordingsProgressKeepsToOneRowOfANarrowTerminal) {
    char folder[] = "/tmp/retrace-narrow-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/narrow.mp4";
    Launch launch;
    launch.arguments = {"--record", file, "--start-scene", "2", "--size", "64x48", "--key-at", "1500"};
    launch.columns = 50;
    Terminal terminal(launch);
    int status = 0;
    ASSERT_TRUE(terminal.ended_within(std::chrono::seconds(60), &status)) << terminal.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << terminal.output();
    const std::string& out = terminal.output();
    int redraws = 0;
    for (std::size_t at = out.find("\r\x1b[Krecording ["); at != std::string::npos;
         at = out.find("\r\x1b[Krecording [", at + 1), ++redraws) {
        const std::size_t start = at + 4, end = out.find_first_of("\r\n\x1b", start);
        EXPECT_LT((end == std::string::npos ? out.size() : end) - start, 50u) << out.substr(start, 120);
    }
    EXPECT_GT(redraws, 0) << out;
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
}
