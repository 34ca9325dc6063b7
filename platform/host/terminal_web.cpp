// The browser's text screen: the page shows what the program prints, and its
// keys are the program's standard input, raw and unechoed from the start, in
// text and graphics modes alike.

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
