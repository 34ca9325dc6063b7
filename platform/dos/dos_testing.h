// What tests set and read of the machine: the DPMI host's faults, the
// conventional-memory blocks, and where keys come from. Only tests include
// this, and the files of dos/ that define it.
#pragma once

// The DPMI host's faults, for tests to inject.
struct DosFaults {
    bool fail_allocate = false;        // 0100h
    bool fail_real_mode_call = false;  // 0300h
    bool fail_map_physical = false;    // 0800h
};
void dos_set_faults(const DosFaults& faults);
int dos_blocks_in_use();  // conventional-memory blocks allocated and not freed
void dos_reset_memory();

// Where keys come from: standard input, or only keyboard_push.
void keyboard_use_stdin(bool enabled);  // also empties the buffer
