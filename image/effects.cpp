// Whole-frame effects on 64000-pixel buffers seen as 256000 bytes: every byte,
// the fourth one of each pixel included, gets the same rule, so no effect knows
// about colour channels. Only the add of pixel runs at the end keeps the fourth
// byte, for layers added over part of a row.
//
// Each rule with a fast loop is written twice, side by side: its plain form
// (named _plain), one byte after another as the rule reads, and its fast twin,
// 32 bytes at a time in GCC vector types, each lane computing exactly the
// plain form's byte rule. The entry runs the plain form in a build with
// RETRACE_PLAIN (kPlainForms), else the fast one.
#include "simd/lanes.h"
#include "image/image_internal.h"
#include "simd/cpu_clones.h"

#include <algorithm>
#include <cassert>
#include <cstring>

constexpr int kRowBytes = kFrameWidth * 4;
static_assert(kRowBytes % kByteLanes == 0 && kFrameBytes % kByteLanes == 0);

// The generator of noisy_copy: x = x * 1103515245 + 12345 (mod 2^32), value =
// bits 16..30 of x (0..32767). The state starts at 1 and is never reseeded.
std::uint32_t g_noise_state = 1;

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

// ---- max(0, byte - amount): fade_buffer, noisy_copy's rows, fade_copy ---------

// dst[i] = max(0, src[i] - amount) for count bytes; src may be dst.
void subtract_clamped_plain(const std::uint8_t* src, std::uint8_t* dst, int count, std::uint8_t amount) {
    for (int i = 0; i < count; ++i) dst[i] = static_cast<std::uint8_t>(std::max(0, src[i] - amount));
}

// Fast twin of subtract_clamped_plain, for count a multiple of 32; src may be
// dst, since each block is read before it is written.
RETRACE_CPU_CLONES static void subtract_clamped_fast(const std::uint8_t* src, std::uint8_t* dst, int count,
                                                    std::uint8_t amount) {
    Bytes32 a = {};
    a += amount;
    for (int i = 0; i < count; i += kByteLanes) {
        Bytes32 b;
        std::memcpy(&b, src + i, kByteLanes);
        subtract_clamped_lanes(b, a);
        std::memcpy(dst + i, &b, kByteLanes);
    }
}

static void subtract_clamped(const std::uint8_t* src, std::uint8_t* dst, int count, std::uint8_t amount) {
    if constexpr (kPlainForms)
        subtract_clamped_plain(src, dst, count, amount);
    else
        subtract_clamped_fast(src, dst, count, amount);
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

void fade_copy(const std::uint32_t* source, int level, std::uint32_t* destination) {
    subtract_clamped(bytes_of(source), bytes_of(destination), kFrameBytes, fade_amount(level));
}

// ---- min(255, a + b): add_to_frame, add_to_frame_from -------------------------

void add_to_frame_from_plain(const std::uint32_t* a, const std::uint32_t* b) {
    const std::uint8_t* first = bytes_of(a);
    const std::uint8_t* second = bytes_of(b);
    std::uint8_t* frame = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; ++i) frame[i] = add_saturated(first[i], second[i]);
}

// Fast twin of add_to_frame_from_plain.
RETRACE_CPU_CLONES static void add_to_frame_from_fast(const std::uint32_t* a, const std::uint32_t* b) {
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

void add_to_frame_from(const std::uint32_t* a, const std::uint32_t* b) {
    if constexpr (kPlainForms)
        add_to_frame_from_plain(a, b);
    else
        add_to_frame_from_fast(a, b);
}

void add_to_frame(const std::uint32_t* source) { add_to_frame_from(g_frame.pixels, source); }

// ---- the faded add: add_faded_to_frame, add_faded_to_frame_from ---------------

void add_faded_to_frame_from_plain(const std::uint32_t* base, const std::uint32_t* source, int level,
                                   std::uint32_t* faded) {
    const std::uint8_t* under = bytes_of(base);
    const std::uint8_t* in = bytes_of(source);
    std::uint8_t* out = bytes_of(faded);
    std::uint8_t* frame = frame_bytes(g_frame);
    const int amount = fade_amount(level);
    for (int i = 0; i < kFrameBytes; ++i) {
        out[i] = static_cast<std::uint8_t>(std::max(0, in[i] - amount));
        frame[i] = add_saturated(under[i], out[i]);
    }
}

// Fast twin of add_faded_to_frame_from_plain.
RETRACE_CPU_CLONES static void add_faded_to_frame_from_fast(const std::uint32_t* base, const std::uint32_t* source,
                                                           int level, std::uint32_t* faded) {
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

void add_faded_to_frame_from(const std::uint32_t* base, const std::uint32_t* source, int level,
                             std::uint32_t* faded) {
    if constexpr (kPlainForms)
        add_faded_to_frame_from_plain(base, source, level, faded);
    else
        add_faded_to_frame_from_fast(base, source, level, faded);
}

void add_faded_to_frame(const std::uint32_t* source, int level, std::uint32_t* faded) {
    add_faded_to_frame_from(g_frame.pixels, source, level, faded);
}

// ---- the trail: blend_with_prev, save_prev_frame ------------------------------

void save_prev_frame() { std::memcpy(g_prev_frame.pixels, g_frame.pixels, kFrameBytes); }

// The plain form of the blend.
void blend_with_prev() {
    std::uint8_t* frame = frame_bytes(g_frame);
    const std::uint8_t* prev = frame_bytes(g_prev_frame);
    for (int i = 0; i < kFrameBytes; ++i) frame[i] = static_cast<std::uint8_t>((frame[i] + prev[i]) / 2);
}

// Fast twin of blend_with_prev, then save_prev_frame.
RETRACE_CPU_CLONES static void blend_with_prev_and_save_fast() {
    std::uint8_t* frame = frame_bytes(g_frame);
    std::uint8_t* prev = frame_bytes(g_prev_frame);
    for (int i = 0; i < kFrameBytes; i += kByteLanes) {
        Bytes32 f, p;
        std::memcpy(&f, frame + i, kByteLanes);
        std::memcpy(&p, prev + i, kByteLanes);
        average_lanes(f, p);
        std::memcpy(frame + i, &f, kByteLanes);
        std::memcpy(prev + i, &f, kByteLanes);
    }
}

void blend_with_prev_and_save() {
    if constexpr (kPlainForms) {
        blend_with_prev();
        save_prev_frame();
    } else {
        blend_with_prev_and_save_fast();
    }
}

// ---- min(255, byte + amount): brighten_frame, brighten_bytes ------------------

// An amount past 255 saturates every byte as 255 does.
void brighten_bytes_plain(std::uint8_t* bytes, int count, int amount) {
    assert(amount >= 0);
    const auto raise = static_cast<std::uint8_t>(std::min(amount, 255));
    for (int i = 0; i < count; ++i) bytes[i] = add_saturated(bytes[i], raise);
}

// Fast twin of brighten_bytes_plain: 32 bytes a step, then the plain form for
// the bytes left over.
RETRACE_CPU_CLONES static void brighten_bytes_fast(std::uint8_t* bytes, int count, int amount) {
    assert(amount >= 0);
    const Bytes32 raise = Bytes32{} + static_cast<std::uint8_t>(std::min(amount, 255));
    int i = 0;
    for (; i + kByteLanes <= count; i += kByteLanes) {
        Bytes32 f;
        std::memcpy(&f, bytes + i, kByteLanes);
        add_saturated_lanes(f, raise);
        std::memcpy(bytes + i, &f, kByteLanes);
    }
    brighten_bytes_plain(bytes + i, count - i, amount);
}

void brighten_bytes(std::uint8_t* bytes, int count, int amount) {
    if constexpr (kPlainForms)
        brighten_bytes_plain(bytes, count, amount);
    else
        brighten_bytes_fast(bytes, count, amount);
}

void brighten_frame(int amount) { brighten_bytes(frame_bytes(g_frame), kFrameBytes, amount); }

// ---- add_colours_saturated ----------------------------------------------------

void add_colours_saturated_plain(std::uint32_t* out_pixels, const std::uint32_t* in_pixels, int count) {
    std::uint8_t* out = bytes_of(out_pixels);
    const std::uint8_t* in = bytes_of(in_pixels);
    for (int i = 0; i < 4 * count; i += 4) {
        out[i] = add_saturated(out[i], in[i]);
        out[i + 1] = add_saturated(out[i + 1], in[i + 1]);
        out[i + 2] = add_saturated(out[i + 2], in[i + 2]);
    }
}

// Fast twin of add_colours_saturated_plain: 8 pixels a step, with the fourth
// bytes of the source masked to 0 so that the frame's stay; the plain form
// adds the pixels left over. Flattened, so that the plain form is inlined:
// GCC leaves a jump from the AVX2 clone into it without a vzeroupper, and the
// dirty upper halves of the vector registers then slow the scalar code that
// runs after it.
[[gnu::flatten]] RETRACE_CPU_CLONES static void add_colours_saturated_fast(std::uint32_t* out_pixels, const std::uint32_t* in_pixels,
                                                         int count) {
    std::uint8_t* out = bytes_of(out_pixels);
    const std::uint8_t* in = bytes_of(in_pixels);
    constexpr int kStep = kByteLanes / 4;
    int p = 0;
    for (; p + kStep <= count; p += kStep) {
        Bytes32 f, s;
        std::memcpy(&f, out + 4 * p, kByteLanes);
        std::memcpy(&s, in + 4 * p, kByteLanes);
        s &= Bytes32{255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0,
                     255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0};
        add_saturated_lanes(f, s);
        std::memcpy(out + 4 * p, &f, kByteLanes);
    }
    add_colours_saturated_plain(out_pixels + p, in_pixels + p, count - p);
}

void add_colours_saturated(std::uint32_t* out, const std::uint32_t* in, int count) {
    if constexpr (kPlainForms)
        add_colours_saturated_plain(out, in, count);
    else
        add_colours_saturated_fast(out, in, count);
}
