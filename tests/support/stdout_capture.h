// Collects what the code under test prints on standard output, in-process.
#pragma once

#include <string>

class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string text();  // everything printed so far

private:
    int saved_ = -1;
    int file_ = -1;
};
