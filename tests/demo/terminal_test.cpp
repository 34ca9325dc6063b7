// The program on a real terminal (a pseudo-terminal): keys arrive raw and
// unechoed, and the terminal's settings come back however the program ends,
// signals included.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

class Terminal {
public:
    // Starts the demo headless on a new pseudo-terminal, from the build folder.
    Terminal() {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(RETRACE_BINARY_DIR) != 0) _exit(120);
            execl("./retrace", "retrace", "--headless", static_cast<char*>(nullptr));
            _exit(121);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }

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

    // The terminal line discipline as the program left it.
    tcflag_t local_flags() {
        termios t{};
        tcgetattr(master_, &t);
        return t.c_lflag;
    }

    const std::string& output() const { return output_; }

private:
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

}  // namespace
