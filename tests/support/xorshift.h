// A small xorshift32 generator for tests that draw many inputs: the same
// inputs on every run, for a given seed.
#pragma once

#include <cstdint>

struct Xorshift32 {
    std::uint32_t state;

    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // A float in [low, high), from the top 24 bits of the next value.
    float between(float low, float high) {
        return low + (high - low) * static_cast<float>(next() >> 8) / 16777216.0f;
    }
};
