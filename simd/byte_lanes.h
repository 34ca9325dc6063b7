// 32 bytes a step for the whole-frame byte rules: one AVX2 register, or two
// SSE2 registers on the baseline (GCC vector types; no intrinsics).
#pragma once

#include <cstdint>

using Bytes32 = std::uint8_t __attribute__((vector_size(32)));

// f = min(255, f + s) in every byte: f + min(s, 255 - f), and 255 - f = ~f.
// (By reference: a 32-byte vector passed by value differs between the AVX2
// and baseline builds of a loop.)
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
