// decode_pcx and then expand_palette on any bytes and any dimensions up to
// 400 x 400. Input: width and height (16-bit little-endian each, taken modulo
// 401), then the file. Index bytes and pixels sit between guard zones. The
// palette holds 0..63 per colour, so every expanded colour byte has its two
// low bits clear, and the fourth byte of each pixel keeps its value.

#include "fuzz/fuzz_support.h"
#include "image/image.h"

constexpr int kLargestSide = 400;
constexpr std::uint32_t kFourthByte = 0x5A000000u;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int width = in.u16() % (kLargestSide + 1);
    const int height = in.u16() % (kLargestSide + 1);
    const int count = width * height;
    const auto pixels = static_cast<std::size_t>(count);
    // Indices the file does not reach keep this one.
    fuzz::Guarded<std::uint8_t> indices(pixels, 0x77);
    decode_pcx(width, height, in.rest(), indices.data(), in.remaining());
    for (std::uint8_t level : g_pcx_palette) fuzz::check(level <= 63, "a palette level above 63");

    fuzz::Guarded<std::uint32_t> dst(pixels, kFourthByte | 0x030303u);
    expand_palette(indices.data(), dst.data(), count);
    for (std::size_t i = 0; i < pixels; ++i) {
        fuzz::check((dst[i] & 0xFF000000u) == kFourthByte, "a pixel's fourth byte was written");
        fuzz::check((dst[i] & 0x030303u) == 0, "a colour byte with its low bits set");
    }
    return 0;
}
