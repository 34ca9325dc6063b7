// Whole-frame effects on 64000-pixel buffers seen as 256000 bytes: every byte,
// the fourth one of each pixel included, gets the same rule, so no effect knows
// about colour channels. The byte rules run on 32 bytes at a time (GCC vector
// types); each lane computes exactly the byte rule written beside it.
#include "image/byte_lanes.h"
#include "image/image.h"
#include "platform/cpu_clones.h"

#include <algorithm>
#include <cstring>

constexpr int kLane = sizeof(Bytes32);
constexpr int kRowBytes = kFrameWidth * 4;
static_assert(kRowBytes % kLane == 0 && kFrameBytes % kLane == 0);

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
    for (int i = 0; i < count; i += kLane) {
        Bytes32 b;
        std::memcpy(&b, src + i, kLane);
        subtract_clamped_lanes(b, a);
        std::memcpy(dst + i, &b, kLane);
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
    for (int i = 0; i < kFrameBytes; i += kLane) {
        Bytes32 f, s;
        std::memcpy(&f, first + i, kLane);
        std::memcpy(&s, second + i, kLane);
        add_saturated_lanes(f, s);
        std::memcpy(frame + i, &f, kLane);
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
    for (int i = 0; i < kFrameBytes; i += kLane) {
        Bytes32 s, f;
        std::memcpy(&s, in + i, kLane);
        subtract_clamped_lanes(s, amount);
        std::memcpy(out + i, &s, kLane);
        std::memcpy(&f, under + i, kLane);
        add_saturated_lanes(f, s);
        std::memcpy(frame + i, &f, kLane);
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
    for (int i = 0; i < kFrameBytes; i += kLane) {
        Bytes32 f, p;
        std::memcpy(&f, frame + i, kLane);
        std::memcpy(&p, prev + i, kLane);
        average_lanes(f, p);
        std::memcpy(frame + i, &f, kLane);
        if (save) std::memcpy(prev + i, &f, kLane);
    }
}

void blend_with_prev() { blend_frame_with_prev(false); }

void blend_with_prev_and_save() { blend_frame_with_prev(true); }
