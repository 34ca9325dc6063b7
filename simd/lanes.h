// The lane types of every hot loop (GCC vector types: one AVX2 register, or
// two SSE2 registers on the baseline; no intrinsics): eight floats, ints or
// pixel words side by side, for rasterizers that set up eight rows or run
// eight depth chains or spans at once and for the 8-pixel steps of the glows
// and grids; and 32 bytes, for the whole-frame byte rules. Each lane computes
// exactly the operations of the one-at-a-time rule it stands for.
//
// Vectors go in and out of these helpers through references and the helpers
// are always inlined: passed or returned by value, a 32-byte vector's
// registers would differ between the AVX2 and baseline clones of a loop.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));
using Words8 = std::uint32_t __attribute__((vector_size(32)));
using Masks8 = Ints8;  // -1 where a comparison holds, 0 where it does not
using Floats2 = float __attribute__((vector_size(8)));  // a corner's x and y in one load
constexpr int kLanes = sizeof(Floats8) / sizeof(float);  // 8

using Bytes32 = std::uint8_t __attribute__((vector_size(32)));
constexpr int kByteLanes = sizeof(Bytes32);  // 32: the step of the byte rules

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

// The largest lane: halves, quarters, then pairs compared.
[[gnu::always_inline]] inline int max_lane(const Ints8& v) {
    Ints8 m = v, other = __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3);
    m = m > other ? m : other;
    other = __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    m = m > other ? m : other;
    other = __builtin_shufflevector(m, m, 1, 0, 3, 2, 5, 4, 7, 6);
    m = m > other ? m : other;
    return m[0];
}

// out[k][m] = in[m][k]: neighbouring rows interleaved in pairs, the pairs
// in fours, then the halves of rows m and m + 4 joined.
[[gnu::always_inline]] inline void transpose(const Floats8 (&in)[kLanes], Floats8 (&out)[kLanes]) {
    // Unrolled, so that the steps stay in registers.
    Floats8 pairs[kLanes], fours[kLanes];
#pragma GCC unroll 8
    for (int m = 0; m < kLanes; m += 2) {
        pairs[m] = __builtin_shufflevector(in[m], in[m + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        pairs[m + 1] = __builtin_shufflevector(in[m], in[m + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    // fours[m] for m = 0, 1, 2, 3 holds columns m and m + 4 of rows 0..3;
    // fours[m + 4] those of rows 4..7.
#pragma GCC unroll 8
    for (int m = 0; m < kLanes; m += 4) {
        fours[m] = __builtin_shufflevector(pairs[m], pairs[m + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        fours[m + 1] = __builtin_shufflevector(pairs[m], pairs[m + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        fours[m + 2] = __builtin_shufflevector(pairs[m + 1], pairs[m + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        fours[m + 3] = __builtin_shufflevector(pairs[m + 1], pairs[m + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
#pragma GCC unroll 8
    for (int k = 0; k < kLanes / 2; ++k) {
        out[k] = __builtin_shufflevector(fours[k], fours[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        out[k + 4] = __builtin_shufflevector(fours[k], fours[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// ---- the byte rules -------------------------------------------------------------

// f = min(255, f + s) in every byte: f + min(s, 255 - f), and 255 - f = ~f.
[[gnu::always_inline]] inline void add_saturated_lanes(Bytes32& f, const Bytes32& s) {
    const Bytes32 room = ~f;
    f += s < room ? s : room;
}

// f = max(0, f - s) in every byte: f - min(f, s).
[[gnu::always_inline]] inline void subtract_clamped_lanes(Bytes32& f, const Bytes32& s) {
    f -= f < s ? f : s;
}

// f = (f + p) / 2 rounded down in every byte, without leaving 8 bits: the
// shared bits plus half of the differing ones.
[[gnu::always_inline]] inline void average_lanes(Bytes32& f, const Bytes32& p) {
    f = (f & p) + ((f ^ p) >> 1);
}
