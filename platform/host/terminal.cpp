// The terminal as the text screen: keys arrive raw and unechoed while the
// demo runs, and the terminal's own settings come back on every way out.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "platform/host/terminal.h"

namespace {

termios saved;
volatile std::sig_atomic_t raw = 0;

void restore_and_reraise(int signal_number) {
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);  // async-signal-safe
    raw = 0;
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void terminal_enter_raw() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios keys = saved;
    // No line editing, no echo, and Ctrl+C is a key like any other.
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) return;
    raw = 1;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
        std::signal(s, restore_and_reraise);
}

void terminal_restore() {
    if (!raw) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    raw = 0;
}

bool terminal_is_screen() { return isatty(STDOUT_FILENO); }

void terminal_clear_screen() {
    if (!terminal_is_screen()) return;
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
}

TerminalRead terminal_read_key(int timeout_ms, std::uint8_t* key) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready;
    do ready = poll(&fd, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) return TerminalRead::none;
    if (ready < 0) return TerminalRead::ended;
    ssize_t got;
    do got = read(STDIN_FILENO, key, 1);
    while (got < 0 && errno == EINTR);
    return got == 1 ? TerminalRead::key : TerminalRead::ended;
}
