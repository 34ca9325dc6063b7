// The tick clock: the kit's timer counts ticks on its own thread, and each
// scene's catch-up runs its per-tick update once for every tick counted since
// the one before, so the animation keeps time however long a frame takes.

#include "shell/shell_internal.h"

std::atomic<std::uint32_t> g_ticks{0};
std::uint32_t g_last_tick = 0;
std::uint32_t g_elapsed_ticks = 0;

// Runs on the timer's thread: one read-modify-write of one aligned word.
void tick_callback() { g_ticks.fetch_add(1, std::memory_order_relaxed); }

void restart_tick_clock() { g_last_tick = g_ticks.load(); }

void catch_up(void (*per_tick)()) {
    const std::uint32_t t = g_ticks.load();
    g_elapsed_ticks = t - g_last_tick;
    g_last_tick = t;
    while (g_elapsed_ticks != 0) {
        per_tick();
        --g_elapsed_ticks;
    }
}
