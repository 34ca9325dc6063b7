// The keyboard as DOS showed it: one buffer of key bytes, filled from standard
// input (a terminal in raw mode, or a pipe) and from the display window; and
// the console's output handles.

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>

#include "platform/dos/dos_internal.h"
#include "platform/host/host.h"
#include "platform/testing.h"

namespace {

std::deque<std::uint8_t> buffer;
std::deque<std::uint8_t> prompt_answers;  // for the DOS key reads, ahead of the buffer
bool stdin_enabled = true;
bool stdin_ended = false;

// Moves one byte from standard input into the buffer if one arrives within
// timeout_ms (0 = just look). End of input is remembered: it is no key. A
// terminal whose foreground is another program's has no keys for this one.
void read_stdin(int timeout_ms) {
    if (!stdin_enabled || stdin_ended) return;
    if (!terminal_keys_readable()) {
        if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
        return;
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready;
    do ready = poll(&fd, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        if (ready < 0) stdin_ended = true;
        return;
    }
    std::uint8_t byte;
    ssize_t got;
    do got = read(STDIN_FILENO, &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1)
        buffer.push_back(byte);
    else
        stdin_ended = true;
}

bool input_can_come() { return (stdin_enabled && !stdin_ended) || host_has_window(); }

bool same_file(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Handles 1 and 2 are standard output and standard error. Whatever the
// program writes to handle 2 is an error it prints on the console too, so
// where standard error is the console's own file it is there already.
std::uint32_t write_handle(std::uint32_t handle, std::uint32_t address, std::uint32_t count) {
    const std::uint8_t* bytes = linear_to_host(address, count);
    if (!bytes || (handle != 1 && handle != 2)) return 0;
    if (handle == 2) {
        std::fflush(stdout);
        if (same_file(STDOUT_FILENO, STDERR_FILENO)) return count;
    }
    std::FILE* stream = handle == 1 ? stdout : stderr;
    const std::size_t written = std::fwrite(bytes, 1, count, stream);
    std::fflush(stream);
    return static_cast<std::uint32_t>(written);
}

}  // namespace

void keyboard_push(std::uint8_t key) { buffer.push_back(key); }

bool keyboard_key_waiting() {
    host_pump_events();
    if (buffer.empty()) read_stdin(0);
    return !buffer.empty();
}

bool keyboard_wait(int milliseconds) {
    host_pump_events();
    if (buffer.empty()) read_stdin(milliseconds);
    return !buffer.empty();
}

bool keyboard_read(std::uint8_t* key) {
    while (buffer.empty()) {
        if (!input_can_come()) return false;
        keyboard_wait(20);
    }
    *key = buffer.front();
    buffer.pop_front();
    return true;
}

void dos_int21(RealModeRegisters* regs) {
    const std::uint8_t function = static_cast<std::uint8_t>(regs->eax >> 8);
    switch (function) {
    case 0x07: {  // character input without echo; end of input reads as key 0
        std::uint8_t key = 0;
        if (!prompt_answers.empty()) {
            key = prompt_answers.front();
            prompt_answers.pop_front();
        } else if (!keyboard_read(&key)) {
            std::fputs("retrace: input ended while the program waited for a key\n", stderr);
        }
        host_program_read_key();
        regs->eax = (regs->eax & 0xFFFFFF00u) | key;
        break;
    }
    case 0x0B:  // input status: AL = FFh when a key is waiting
        regs->eax = (regs->eax & 0xFFFFFF00u) | (keyboard_key_waiting() ? 0xFFu : 0x00u);
        break;
    case 0x40:  // write CX bytes at DS:EDX to handle BX; AX = bytes written
        regs->eax = (regs->eax & 0xFFFF0000u) | write_handle(regs->ebx & 0xFFFF, regs->edx, regs->ecx & 0xFFFF);
        regs->flags &= static_cast<std::uint16_t>(~1u);  // carry clear: no error
        break;
    default:
        break;
    }
}

void keyboard_use_stdin(bool enabled) {
    stdin_enabled = enabled;
    stdin_ended = false;
    buffer.clear();
    prompt_answers.clear();
}

void keyboard_answer_prompt(std::uint8_t key) { prompt_answers.push_back(key); }

void keyboard_type(const char* keys) {
    while (*keys) buffer.push_back(static_cast<std::uint8_t>(*keys++));
}
