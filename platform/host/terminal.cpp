// The terminal as the text screen: keys arrive raw and unechoed while the
// demo runs in the terminal's foreground, and the terminal's own settings come
// back on every way out (normal exit, fatal exit, signals) and while the
// program is stopped. A program in the background leaves them alone.

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "platform/host/terminal.h"

namespace {

termios saved;
volatile std::sig_atomic_t raw = 0;          // the terminal holds the raw settings now
volatile std::sig_atomic_t wanted = 0;       // raw whenever the program is in the foreground
volatile std::sig_atomic_t stop_signal = 0;  // the signal that asked the run to stop
int stdin_is_terminal = -1;                  // not yet known
void (*volatile last_words)(int) = nullptr;  // see terminal_before_signal_ends

// Signals whose default ends the program: the terminal is restored first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};

// From here to the handlers, everything is async-signal-safe.
bool in_foreground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void make_raw() {
    if (raw || !wanted || !in_foreground() || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios keys = saved;
    // No line editing, no echo, and Ctrl+C is a key like any other.
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0) raw = 1;
}

void make_cooked() {
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    raw = 0;
}

// A signal the program was started with ignored (under nohup, say) stays ignored.
void install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
    action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// The signal is blocked while its handler runs: it ends the program as soon
// as the handler returns.
void end_by(int signal_number) {
    make_cooked();
    if (void (*const said)(int) = last_words) said(signal_number);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void restore_and_end(int signal_number) { end_by(signal_number); }

// The first signal asks the run to stop at the end of the frame; a second one
// ends it at once.
void stop_the_run(int signal_number) {
    if (stop_signal) end_by(signal_number);
    else stop_signal = signal_number;
}

// Stopped (SIGTSTP), the terminal is the shell's; continued in the
// foreground, it is raw again.
void stop_for_a_while(int) {
    const int error = errno;
    make_cooked();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    std::raise(SIGTSTP);  // stops here until SIGCONT
    install(SIGTSTP, stop_for_a_while);
    make_raw();
    errno = error;
}

// Continued, perhaps brought from the background to the foreground.
void continued(int) {
    const int error = errno;
    make_raw();
    errno = error;
}

bool stdin_terminal() {
    if (stdin_is_terminal < 0) stdin_is_terminal = isatty(STDIN_FILENO) ? 1 : 0;
    return stdin_is_terminal == 1;
}

}  // namespace

void terminal_enter_raw() {
    if (!stdin_terminal()) return;
    wanted = 1;
    for (int s : kEndingSignals) install(s, restore_and_end);
    install(SIGTSTP, stop_for_a_while);
    install(SIGCONT, continued);
    make_raw();
}

void terminal_restore() {
    wanted = 0;
    make_cooked();
}

void terminal_let_signals_stop_the_run() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) install(s, stop_the_run);
}

int terminal_stop_signal() { return stop_signal; }

void terminal_before_signal_ends(void (*said)(int)) { last_words = said; }

const char* terminal_signal_name(int signal_number) {
    switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
    }
}

void terminal_end_by_stop_signal() {
    if (stop_signal) end_by(stop_signal);
}

bool terminal_keys_readable() { return !stdin_terminal() || in_foreground(); }

bool terminal_is_screen() { return isatty(STDOUT_FILENO); }

void terminal_clear_screen() {
    if (!terminal_is_screen()) return;
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
}

TerminalRead terminal_read_key(int timeout_ms, std::uint8_t* key) {
    if (!terminal_keys_readable()) {
        if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
        return TerminalRead::none;
    }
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

namespace {

bool same_file(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::uint32_t terminal_write(TerminalStream stream, const std::uint8_t* bytes, std::uint32_t count) {
    if (stream == TerminalStream::error) {
        std::fflush(stdout);
        if (same_file(STDOUT_FILENO, STDERR_FILENO)) return count;
    }
    std::FILE* file = stream == TerminalStream::output ? stdout : stderr;
    const std::size_t written = std::fwrite(bytes, 1, count, file);
    std::fflush(file);
    return static_cast<std::uint32_t>(written);
}
