// Seams between the extender stand-in and the rest of the platform.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Runs the real-mode handler of vector; false if nothing handles it.
bool dispatch_real_mode_interrupt(std::uint8_t vector, RealModeRegisters* regs);

// int 21h, the DOS services the demo uses (keys).
void dos_int21(RealModeRegisters* regs);

// What the port lets the keyboard know of the window, where there is one,
// and what it wants to hear; any of them may be null.
struct KeyboardHooks {
    void (*pump_window)();       // the window's keys (and its closing) into keyboard_push
    bool (*window_open)();       // a window is open, so keys can still come
    void (*program_read_key)();  // the program took a key through int 21h
    bool (*keys_held)();         // true while the run is not shown: keys wait for it
};
void keyboard_install_hooks(const KeyboardHooks& hooks);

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

// The DPMI host's faults, for tests to inject.
struct DosFaults {
    bool fail_allocate = false;        // 0100h
    bool fail_real_mode_call = false;  // 0300h
    bool fail_map_physical = false;    // 0800h
};
void dos_set_faults(const DosFaults& faults);
int dos_blocks_in_use();  // conventional-memory blocks allocated and not freed
void dos_reset_memory();

// Where keys come from: standard input or, for tests, only keyboard_type.
void keyboard_use_stdin(bool enabled);  // also empties the buffer
void keyboard_type(const char* keys);   // as if typed
