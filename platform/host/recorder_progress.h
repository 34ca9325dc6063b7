// The recording's progress line on standard error: a bar redrawn in place on
// a terminal, a plain line now and then elsewhere (a log), and the closing
// line that says what was recorded.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/recorder.h"

void progress_start();
// frames written so far; status is asked only when a line is due.
void progress_show(std::uint64_t frames, RecordProgress (*status)());
// "recorded FILE: ..." in place of the bar; cut_by is the signal that ended
// the run before the song did, or 0.
void progress_recorded(const std::string& file, std::uint64_t frames, int cut_by);
// Clears the bar, so that a message can take its line.
void progress_clear();
// A bar is on the terminal's last line; async-signal-safe.
bool progress_bar_shown();
