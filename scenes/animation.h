// What every scene's per-tick update moves its variables with.
#pragma once

// value + step in double, stored back as float: how every float animation
// variable moves by its per-tick step.
inline void advance(float& value, double step) { value = static_cast<float>(value + step); }

// The scenes' counters run 0..255 and stay at the top.
constexpr int kCounterTop = 255;
inline void step_counter(int& counter) {
    if (counter < kCounterTop) ++counter;
}
