// The terminal as the text screen: keys arrive raw and unechoed while the
// demo runs, and the terminal's own settings come back on every way out.

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/host/host.h"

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
