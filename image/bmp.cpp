// 24-bit BMP decoding: the bottom-up rows of blue, green, red bytes after the
// 54-byte header become top-down 32-bit pixels. No header field is read; the
// caller gives the dimensions and the file size.
#include "image/image.h"

#include <algorithm>

constexpr std::size_t kPixelDataOffset = 54;  // 14-byte file header + 40-byte information header

// Bytes 0..2 of the pixel (blue, green, red) from src; the fourth byte kept.
static void put_bgr(std::uint32_t& pixel, const std::uint8_t* src) {
    pixel = (pixel & 0xFF000000u) | std::uint32_t{src[0]} | std::uint32_t{src[1]} << 8 |
            std::uint32_t{src[2]} << 16;
}

void load_bmp24(const std::uint8_t* file, std::uint32_t* dst, int width, int height,
                std::size_t file_size) {
    if (width <= 0 || height <= 0) return;
    // Each file row is padded to a multiple of 4 bytes.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    for (int row = 0; row < height; ++row) {
        const std::size_t start = kPixelDataOffset + std::size_t(row) * stride;
        if (start >= file_size) return;
        // A row cut short by the end of the file gives only its whole pixels.
        const int pixels = int(std::min<std::size_t>(std::size_t(width), (file_size - start) / 3));
        const std::uint8_t* src = file + start;
        std::uint32_t* out = dst + std::size_t(height - 1 - row) * std::size_t(width);
        for (int x = 0; x < pixels; ++x) put_bgr(out[x], src + 3 * x);
    }
}
