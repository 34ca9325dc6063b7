// Whole-frame effects on 64000-pixel buffers seen as 256000 bytes: every byte,
// the fourth one of each pixel included, gets the same rule, so no effect knows
// about colour channels. The byte rules run on 32 bytes at a time (GCC vector
// types); each lane computes exactly the byte rule written beside it. Only the
// add of pixel runs at the end keeps the fourth byte, for layers added over
// part of a row.
#include "simd/lanes.h"
#include "image/image.h"
#include "simd/cpu_clones.h"

#include <algorithm>
#include <cassert>
#include <cstring>

constexpr int kRowBytes = kFrameWidth * 4;
static_assert(kRowBytes % kByteLanes == 0 && kFrameBytes % kByteLanes == 0);

// The generator of noisy_copy: x = x * 1103515245 + 12345 (mod 2^32), value =
// bits 16..30 of x (0..32767). The state starts at 1 and is never reseeded.
static std::uint32_t g_noise_state = 1;

static int next_noise() {
    g_noise_state = g_noise_state * 1103515245u + 12345u;
    return int((g_noise_state >> 16) & 0x7FFFu);
}

static std::uint8_t* bytes_of(std::uint32_t* pixels) {
    return reinterpret_cast<std::uint8_t*>(pixels);
}
static const std::uint8_t* bytes_of(const std::uint32_t* pixels) {
    return reinterpret_cast<const std::uint8_t*>(pixels);
}

// Vectors are moved with memcpy: unaligned, and free of aliasing rules.

// dst[i] = max(0, src[i] - amount) for count bytes (a multiple of 32); src may
// be dst, since each block is read before it is written.
RETRACE_CPU_CLONES static void subtract_clamped(const std::uint8_t* src, std::uint8_t* dst,
                                               int count, std::uint8_t amount) {
    Bytes32 a = {};
    a += amount;
    for (int i = 0; i < count; i += kByteLanes) {
        Bytes32 b;
        std::memcpy(&b, src + i, kByteLanes);
        subtract_clamped_lanes(b, a);
        std::memcpy(dst + i, &b, kByteLanes);
    }
}

std::uint8_t fade_amount(int level) { return static_cast<std::uint8_t>(std::clamp(level, 0, 255)); }

void fade_buffer(int level, std::uint32_t* buffer) {
    if (level <= 0) return;
    if (level >= 255) {
        std::memset(buffer, 0, kFrameBytes);
        return;
    }
    std::uint8_t* bytes = bytes_of(buffer);
    subtract_clamped(bytes, bytes, kFrameBytes, std::uint8_t(level));
}

void noisy_copy(const std::uint32_t* source, std::uint32_t* destination) {
    const std::uint8_t* src = bytes_of(source);
    std::uint8_t* dst = bytes_of(destination);
    for (int row = 0; row < kFrameHeight; ++row) {
        const std::uint8_t r = std::uint8_t(next_noise() % 128);
        subtract_clamped(src + row * kRowBytes, dst + row * kRowBytes, kRowBytes, r);
    }
}

RETRACE_CPU_CLONES void add_to_frame_from(const std::uint32_t* a, const std::uint32_t* b) {
    const std::uint8_t* first = bytes_of(a);
    const std::uint8_t* second = bytes_of(b);
    std::uint8_t* frame = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; i += kByteLanes) {
        Bytes32 f, s;
        std::memcpy(&f, first + i, kByteLanes);
        std::memcpy(&s, second + i, kByteLanes);
        add_saturated_lanes(f, s);
        std::memcpy(frame + i, &f, kByteLanes);
    }
}

void add_to_frame(const std::uint32_t* source) { add_to_frame_from(g_frame.pixels, source); }

void fade_copy(const std::uint32_t* source, int level, std::uint32_t* destination) {
    subtract_clamped(bytes_of(source), bytes_of(destination), kFrameBytes, fade_amount(level));
}

RETRACE_CPU_CLONES void add_faded_to_frame_from(const std::uint32_t* base, const std::uint32_t* source, int level,
                                                std::uint32_t* faded) {
    const std::uint8_t* under = bytes_of(base);
    const std::uint8_t* in = bytes_of(source);
    std::uint8_t* out = bytes_of(faded);
    std::uint8_t* frame = frame_bytes(g_frame);
    const Bytes32 amount = Bytes32{} + fade_amount(level);
    for (int i = 0; i < kFrameBytes; i += kByteLanes) {
        Bytes32 s, f;
        std::memcpy(&s, in + i, kByteLanes);
        subtract_clamped_lanes(s, amount);
        std::memcpy(out + i, &s, kByteLanes);
        std::memcpy(&f, under + i, kByteLanes);
        add_saturated_lanes(f, s);
        std::memcpy(frame + i, &f, kByteLanes);
    }
}

void add_faded_to_frame(const std::uint32_t* source, int level, std::uint32_t* faded) {
    add_faded_to_frame_from(g_frame.pixels, source, level, faded);
}

void save_prev_frame() { std::memcpy(g_prev_frame.pixels, g_frame.pixels, kFrameBytes); }

// g_frame = blend of g_frame and g_prev_frame; with `save`, g_prev_frame too.
RETRACE_CPU_CLONES static void blend_frame_with_prev(bool save) {
    std::uint8_t* frame = frame_bytes(g_frame);
    std::uint8_t* prev = frame_bytes(g_prev_frame);
    for (int i = 0; i < kFrameBytes; i += kByteLanes) {
        Bytes32 f, p;
        std::memcpy(&f, frame + i, kByteLanes);
        std::memcpy(&p, prev + i, kByteLanes);
        average_lanes(f, p);
        std::memcpy(frame + i, &f, kByteLanes);
        if (save) std::memcpy(prev + i, &f, kByteLanes);
    }
}

void blend_with_prev() { blend_frame_with_prev(false); }

void blend_with_prev_and_save() { blend_frame_with_prev(true); }

// 32 bytes a step; an amount past 255 saturates every byte as 255 does.
RETRACE_CPU_CLONES void brighten_frame(int amount) {
    assert(amount >= 0);
    static_assert(kFrameBytes % sizeof(Bytes32) == 0);
    const Bytes32 raise = Bytes32{} + static_cast<std::uint8_t>(std::min(amount, 255));
    std::uint8_t* bytes = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; i += sizeof(Bytes32)) {
        Bytes32 f;
        std::memcpy(&f, bytes + i, sizeof f);
        add_saturated_lanes(f, raise);
        std::memcpy(bytes + i, &f, sizeof f);
    }
}

// 8 pixels a step, each lane by the byte rule of the tail, with the fourth
// bytes of the source masked to 0 so that the frame's stay.
RETRACE_CPU_CLONES void add_colours_saturated(std::uint32_t* out_pixels, const std::uint32_t* in_pixels,
                                              int count) {
    std::uint8_t* out = bytes_of(out_pixels);
    const std::uint8_t* in = bytes_of(in_pixels);
    const int bytes = 4 * count;
    int i = 0;
    for (; i + kByteLanes <= bytes; i += kByteLanes) {
        Bytes32 f, s;
        std::memcpy(&f, out + i, kByteLanes);
        std::memcpy(&s, in + i, kByteLanes);
        s &= Bytes32{255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0,
                     255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0};
        add_saturated_lanes(f, s);
        std::memcpy(out + i, &f, kByteLanes);
    }
    for (; i < bytes; i += 4) {
        out[i] = add_saturated(out[i], in[i]);
        out[i + 1] = add_saturated(out[i + 1], in[i + 1]);
        out[i + 2] = add_saturated(out[i + 2], in[i + 2]);
    }
}
