// load_bmp24 on any bytes and any dimensions up to 400 x 400. Input: width and
// height (16-bit little-endian each, taken modulo 401), then the file. The
// destination sits between guard zones; every pixel's fourth byte must keep
// its value.

#include "fuzz/fuzz_support.h"
#include "image/image.h"

constexpr int kLargestSide = 400;
constexpr std::uint32_t kFourthByte = 0xC3000000u;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int width = in.u16() % (kLargestSide + 1);
    const int height = in.u16() % (kLargestSide + 1);
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    fuzz::Guarded<std::uint32_t> dst(pixels, kFourthByte | 0x123456u);
    load_bmp24(in.rest(), dst.data(), width, height, in.remaining());
    for (std::size_t i = 0; i < pixels; ++i)
        fuzz::check((dst[i] & 0xFF000000u) == kFourthByte, "a pixel's fourth byte was written");
    return 0;
}
