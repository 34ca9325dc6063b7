// What tests set and read of the machine: the DPMI host's faults, the
// conventional-memory blocks, and where keys come from. Only tests include
// this, and dos_testing.cpp, which defines it in the tests' own library.
#pragma once

#include "platform/dos/dos_internal.h"

void dos_set_faults(const DosFaults& faults);
int dos_blocks_in_use();  // conventional-memory blocks allocated and not freed
void dos_reset_memory();

// Where keys come from: standard input, or only keyboard_push.
void keyboard_use_stdin(bool enabled);  // also empties the buffer
