// The terminal as the text screen and the keys: raw and unechoed while the
// demo runs, restored on every way out (normal exit, fatal exit, signals).
#pragma once

#include <cstdint>

void terminal_enter_raw();
void terminal_restore();
bool terminal_is_screen();  // standard output is a terminal
// Mode 3 shows a clear screen.
void terminal_clear_screen();

enum class TerminalRead { key, none, ended };
// One byte of standard input if one arrives within timeout_ms (0 = just
// look); ended once the input has ended or failed.
TerminalRead terminal_read_key(int timeout_ms, std::uint8_t* key);
