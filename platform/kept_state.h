// What the demo hands down so that the platform can bring a run back to a
// frame it kept: every global the demo changes while its scenes run, as
// address and size. The platform copies these bytes at kept scan-outs and
// writes them back on a seek; it never reads their meaning.
#pragma once

#include <cstddef>

struct KeptRegion {
    void* at;
    std::size_t size;
    const char* name;  // the global's name as the object files list it
};

// A global the demo writes that a seek need not bring back, and why.
struct UnkeptGlobal {
    const char* name;
    const char* why;
};

struct KeptState {
    const KeptRegion* regions;
    int region_count;
    const UnkeptGlobal* unkept;
    int unkept_count;
};
// Defined by the demo, beside its scene table; read by the start-up code.
extern const KeptState g_kept_state;
