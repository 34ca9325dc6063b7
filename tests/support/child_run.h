// Runs a piece of the program in a child process, as its own process would
// run: whatever it prints on standard output and the status it ends with come
// back, with the BIOS video mode that was in force when it ended.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
    int exit_status = -1;      // -1 if it did not exit normally
    std::string output;        // standard output
    int final_video_mode = -1; // the BIOS mode at exit
};

// body returns the status its process would return from main.
ChildResult run_in_child(const std::function<int()>& body);
