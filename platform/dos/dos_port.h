// What the port and the kit call of the machine: the graphics card the port
// plugs in, what the keyboard hears of the window, and the keyboard buffer.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// The graphics card as the machine reaches it: its BIOS behind int 10h, its
// registers on the ports, and the host memory behind a physical address
// range (null where none is). The port installs the adapter's at start-up;
// until then int 10h is not handled, ports read 0xFF and nothing maps.
struct VideoCard {
    void (*int10)(RealModeRegisters* regs);
    std::uint8_t (*read_port)(std::uint16_t port);
    void (*write_port)(std::uint16_t port, std::uint8_t value);
    std::uint8_t* (*physical_memory)(std::uint32_t physical, std::uint32_t size);
};
void dos_install_video_card(const VideoCard& card);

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
