// The browser's text screen: the page shows what the program prints, and its
// keys are the program's standard input, raw and unechoed from the start, in
// text and graphics modes alike.

#include <cstdio>

#include "platform/host/page.h"
#include "platform/host/terminal.h"

void terminal_enter_raw() {}

void terminal_restore() {}

bool terminal_is_screen() { return true; }

void terminal_clear_screen() { page_clear_text(); }

TerminalRead terminal_read_key(int timeout_ms, std::uint8_t* key) {
    int next = page_next_key();
    if (next == -1 && timeout_ms > 0) {
        page_wait_key(timeout_ms);
        next = page_next_key();
    }
    if (next == -2) return TerminalRead::ended;
    if (next < 0) return TerminalRead::none;
    *key = static_cast<std::uint8_t>(next);
    return TerminalRead::key;
}

// The page is the program's foreground, and no signal reaches it.
bool terminal_keys_readable() { return true; }

void terminal_let_signals_stop_the_run() {}

int terminal_stop_signal() { return 0; }

void terminal_end_by_stop_signal() {}

// What goes to standard error is on the page already, printed by the program
// on its console.
std::uint32_t terminal_write(TerminalStream stream, const std::uint8_t* bytes, std::uint32_t count) {
    if (stream == TerminalStream::error) return count;
    const std::size_t written = std::fwrite(bytes, 1, count, stdout);
    std::fflush(stdout);
    return static_cast<std::uint32_t>(written);
}
