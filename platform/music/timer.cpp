// The kit's timer: calls the installed callbacks once per period. In real time
// a thread of its own keeps the beat on the steady clock; under the simulated
// display every scan-out advances time by one display period and the ticks
// due by then are called at once, so a run repeats to the byte. A host that
// runs no threads (the browser) gives a clock instead, the sound being heard,
// and each poll calls the ticks due by it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/music/kit_internal.h"

namespace {

TimerCallback installed[3];
std::atomic<std::uint64_t> ticks_called{0};
std::uint32_t rate = 0;  // milli-hertz

// Real time.
std::thread worker;
std::mutex lock;
std::condition_variable wake;
bool stopping = false;

// Simulated time.
bool simulated = false;
std::uint64_t start_scanout = 0;  // the scan-outs seen when the timer was installed

// Polled time.
HeardClock polled_clock = nullptr;
std::uint64_t start_us = 0;  // the clock when the timer was installed


void call_all() {
    ++ticks_called;
    for (TimerCallback callback : installed)
        if (callback) callback();
}

void run_real_time() {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1'000'000'000'000LL / rate);
    // A timer that falls behind (a stopped process) catches up at most this far.
    const auto most_behind = std::chrono::seconds(1);
    auto next = clock::now() + period;
    std::unique_lock<std::mutex> hold(lock);
    while (!wake.wait_until(hold, next, [] { return stopping; })) {
        hold.unlock();
        const auto now = clock::now();
        if (now - next > most_behind) next = now;
        while (next <= now) {
            call_all();
            next += period;
        }
        hold.lock();
    }
}

}  // namespace

bool timer_start(std::uint32_t rate_millihertz, TimerCallback callbacks[3], bool simulate, HeardClock clock) {
    timer_stop();
    for (int i = 0; i < 3; ++i) installed[i] = callbacks[i];
    rate = rate_millihertz;
    ticks_called = 0;
    simulated = simulate;
    if (simulated) {
        start_scanout = kit_scanouts_seen();
        return true;
    }
    if (clock) {
        polled_clock = clock;
        start_us = clock();
        return true;
    }
    stopping = false;
    worker = std::thread(run_real_time);
    return true;
}

void timer_stop() {
    if (worker.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }
    simulated = false;
    polled_clock = nullptr;
    rate = 0;
}

// Simulated time stands still between scan-outs; the timer's periods count
// from the scan-out before its installation, so at the display's own rate
// exactly one tick falls due at every scan-out.
void timer_simulated_scanout(std::uint64_t scanout) {
    if (!simulated || rate == 0) return;
    const std::uint64_t due = (scanout - start_scanout) * rate / kSimulatedDisplayMillihertz;
    while (ticks_called < due) call_all();
}

// Every period the clock has passed since the installation is called, however
// long the poll was in coming (a hidden page's): the ticks stay with the sound.
void timer_poll() {
    if (!polled_clock || rate == 0) return;
    const std::uint64_t due = (polled_clock() - start_us) * rate / 1'000'000'000;
    while (ticks_called < due) call_all();
}

std::uint64_t timer_ticks() { return ticks_called; }

void timer_restore(std::uint64_t count) {
    if (simulated) ticks_called = count;
}
