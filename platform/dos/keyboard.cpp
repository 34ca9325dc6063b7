// The keyboard as DOS showed it: one buffer of key bytes, filled from standard
// input (a terminal in raw mode, or a pipe) and from the display window; and
// the console's output handles.

#include <cstdio>

#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_port.h"
#include "platform/host/terminal.h"

KeyboardState g_keyboard;

namespace {

// The state, under the names the services below use.
std::deque<std::uint8_t>& buffer = g_keyboard.buffer;
std::deque<std::uint8_t>& prompt_answers = g_keyboard.prompt_answers;
bool& stdin_enabled = g_keyboard.stdin_enabled;
bool& stdin_ended = g_keyboard.stdin_ended;
KeyboardHooks hooks{};

// Moves one byte from standard input into the buffer if one arrives within
// timeout_ms (0 = just look). End of input is remembered: it is no key.
void read_stdin(int timeout_ms) {
    if (!stdin_enabled || stdin_ended) return;
    std::uint8_t byte;
    switch (terminal_read_key(timeout_ms, &byte)) {
    case TerminalRead::key:
        buffer.push_back(byte);
        break;
    case TerminalRead::ended:
        stdin_ended = true;
        break;
    case TerminalRead::none:
        break;
    }
}

void pump_window() {
    if (hooks.pump_window) hooks.pump_window();
}

bool input_can_come() { return (stdin_enabled && !stdin_ended) || (hooks.window_open && hooks.window_open()); }

// Handles 1 and 2 are standard output and standard error.
std::uint32_t write_handle(std::uint32_t handle, std::uint32_t address, std::uint32_t count) {
    const std::uint8_t* bytes = linear_to_host(address, count);
    if (!bytes || (handle != 1 && handle != 2)) return 0;
    return terminal_write(handle == 1 ? TerminalStream::output : TerminalStream::error, bytes, count);
}

}  // namespace

void keyboard_push(std::uint8_t key) { buffer.push_back(key); }

void keyboard_install_hooks(const KeyboardHooks& installed) { hooks = installed; }

bool keyboard_key_waiting() {
    if (hooks.keys_held && hooks.keys_held()) return false;
    pump_window();
    if (buffer.empty()) read_stdin(0);
    return !buffer.empty();
}

bool keyboard_wait(int milliseconds) {
    pump_window();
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
        if (hooks.program_read_key) hooks.program_read_key();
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

void keyboard_answer_prompt(std::uint8_t key) { prompt_answers.push_back(key); }

