// Runs a shell command line and collects what it prints on standard output
// (a command adds 2>&1 to collect standard error too) and its exit status.
#pragma once

#include <string>

struct CommandResult {
    int status = -1;     // the exit status; -1 if it did not exit normally
    std::string output;
};

CommandResult run_command(const std::string& command);
