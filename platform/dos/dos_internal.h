// Seams between the extender stand-in and the rest of the platform.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Runs the real-mode handler of vector; false if nothing handles it.
bool dispatch_real_mode_interrupt(std::uint8_t vector, RealModeRegisters* regs);

// int 21h, the DOS services the demo uses (keys).
void dos_int21(RealModeRegisters* regs);

// The keyboard buffer: bytes typed in the window (or a closed window) join
// those read from standard input.
void keyboard_push(std::uint8_t key);
// A key is waiting, reading standard input without blocking if need be.
bool keyboard_key_waiting();
// The next key; waits for one. Returns false when no key can come any more
// (standard input ended and the buffer is empty).
bool keyboard_read(std::uint8_t* key);
// An answer given on the command line for the next DOS key read (int 21h
// 07h), which takes it before any key typed.
void keyboard_answer_prompt(std::uint8_t key);
// Waits up to milliseconds for a key; false when none came.
bool keyboard_wait(int milliseconds);
