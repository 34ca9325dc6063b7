/*
 * Points the descriptor of standard output at an unlinked temporary file and back again, flushing
 * at each switch so buffered text lands on the right side.
 */
#include "tests/support/stdout_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    char name[] = "/tmp/retrace-stdout-XXXXXX";
    file_ = mkstemp(name);
    unlink(name);
    saved_ = dup(STDOUT_FILENO);
    dup2(file_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(file_);
}

std::string StdoutCapture::text() {
    std::fflush(stdout);
    std::string out;
    char buffer[4096];
    ssize_t n;
    off_t at = 0;
    // pread leaves the shared file offset alone, so later prints still follow the earlier ones.
    while ((n = pread(file_, buffer, sizeof buffer, at)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return out;
}
