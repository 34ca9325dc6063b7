// The terminal as the text screen and the keys: raw and unechoed while the
// demo runs in its foreground, restored on every way out (normal exit, fatal
// exit, signals) and while the program is stopped; a program in the
// background does not touch it.
#pragma once

#include <cstdint>

void terminal_enter_raw();
void terminal_restore();
bool terminal_is_screen();      // standard output is a terminal
bool terminal_keys_readable();  // standard input is no terminal, or one whose foreground this is
// From now on SIGINT, SIGTERM and SIGHUP ask the run to stop at the end of the
// frame, as a key would (a second one ends it at once); a recording is then
// finished, and terminal_end_by_stop_signal ends the program by that signal.
void terminal_let_signals_stop_the_run();
int terminal_stop_signal();  // the signal that asked, 0 if none
void terminal_end_by_stop_signal();
// last_words runs in the signal handler before a signal ends the program (a
// second stop signal, or one whose default ends it): it must be
// async-signal-safe.
void terminal_before_signal_ends(void (*last_words)(int signal_number));
// "SIGTERM" and the like, for a message; async-signal-safe.
const char* terminal_signal_name(int signal_number);
// Mode 3 shows a clear screen.
void terminal_clear_screen();

enum class TerminalRead { key, none, ended };
// One byte of standard input if one arrives within timeout_ms (0 = just
// look); ended once the input has ended or failed. A terminal whose
// foreground is another program's has no keys for this one.
TerminalRead terminal_read_key(int timeout_ms, std::uint8_t* key);

enum class TerminalStream { output, error };
// count bytes to standard output or standard error; returns how many were
// written. What goes to standard error is an error the program prints on the
// console too, so where standard error is standard output's own file it is
// there already.
std::uint32_t terminal_write(TerminalStream stream, const std::uint8_t* bytes, std::uint32_t count);
