// What every fuzz target shares: a reader that turns the fuzzer's bytes into
// the values a target needs (running out of bytes gives zeros, so every input
// is valid), and buffers with poisoned guard zones on both sides whose bytes
// are also checked when the buffer goes away.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace fuzz {

// Stops the run the way a sanitizer report does, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }
    // The bytes not yet taken; they end where the fuzzer's own buffer ends, so
    // a read past them is a read past a heap block.
    const std::uint8_t* rest() const { return at_; }

    std::uint8_t u8() { return at_ < end_ ? *at_++ : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // Mostly ordinary values: -range..range in 1/16 steps (one tag byte below
    // 160, then 16 bits). Otherwise one of the values that break naive
    // conversions, or any 32 bits at all.
    float wild_float(float range) {
        const std::uint8_t tag = u8();
        if (tag < 160) return static_cast<float>(static_cast<std::int16_t>(u16())) / 32768.0f * range;
        constexpr float kInf = std::numeric_limits<float>::infinity();
        static const float kSpecial[] = {
            std::numeric_limits<float>::quiet_NaN(), kInf, -kInf,
            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
            2147483648.0f, -2147483648.0f, 2147483520.0f, -2147483520.0f,
            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
            1e12f, -1e12f, 0.0f, -0.0f, 1.0f};
        constexpr int kSpecials = sizeof kSpecial / sizeof kSpecial[0];
        if (tag < 160 + kSpecials) return kSpecial[tag - 160];
        std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

constexpr std::size_t kGuardBytes = 256;
constexpr std::uint8_t kGuardByte = 0xA5;

// count elements of T between two guard zones that AddressSanitizer reports
// on any access; the zones' bytes are checked again on destruction.
template <typename T>
class Guarded {
public:
    explicit Guarded(std::size_t count, T fill = T{})
        : count_(count), bytes_(count * sizeof(T) + 2 * kGuardBytes, kGuardByte) {
        for (std::size_t i = 0; i < count; ++i) data()[i] = fill;
        ASAN_POISON_MEMORY_REGION(bytes_.data(), kGuardBytes);
        ASAN_POISON_MEMORY_REGION(bytes_.data() + kGuardBytes + count * sizeof(T), kGuardBytes);
    }
    ~Guarded() {
        ASAN_UNPOISON_MEMORY_REGION(bytes_.data(), bytes_.size());
        for (std::size_t i = 0; i < kGuardBytes; ++i) {
            check(bytes_[i] == kGuardByte, "guard before a buffer overwritten");
            check(bytes_[kGuardBytes + count_ * sizeof(T) + i] == kGuardByte,
                  "guard after a buffer overwritten");
        }
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // The guard zone is a multiple of 16 bytes, so the elements keep the
    // allocation's alignment.
    T* data() { return reinterpret_cast<T*>(bytes_.data() + kGuardBytes); }
    T& operator[](std::size_t i) { return data()[i]; }
    std::size_t size() const { return count_; }

private:
    std::size_t count_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzz
