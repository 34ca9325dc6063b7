// Eight floats or ints side by side in one AVX2 register (two SSE2 registers
// on the baseline), as GCC vector types: the rasterizers work on eight rows or
// spans at once, each lane doing exactly what the plain one-at-a-time rule
// does. Vectors go in and out of functions by reference: passed or returned
// by value, their registers would differ between the AVX2 and baseline builds.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));
using Words8 = std::uint32_t __attribute__((vector_size(32)));
using Masks8 = Ints8;  // all ones where a comparison holds, else zero

constexpr int kLanes = sizeof(Floats8) / sizeof(float);

// out = trunc_to_int(x) in every lane: NaN and values outside the int range
// give INT_MIN.
[[gnu::always_inline]] inline void trunc_lanes(const Floats8& x, Ints8& out) {
    const Masks8 in_range = (x >= -2147483648.0f) & (x < 2147483648.0f);
    const Floats8 safe = in_range ? x : Floats8{};
    out = in_range ? __builtin_convertvector(safe, Ints8) : Ints8{} + INT_MIN;
}

[[gnu::always_inline]] inline bool any_lane(const Masks8& mask) {
    std::uint64_t words[4];
    std::memcpy(words, &mask, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}
