// 8-bit PCX decoding in two steps: run-length data into one index byte per
// pixel, then indices into 32-bit pixels through the file's palette trailer.
// No header field is read; the caller gives the dimensions and the file size.
#include "image/image.h"

#include <algorithm>

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kTrailerBytes = 1 + kPcxPaletteBytes;  // marker byte 12, then the palette
constexpr std::uint8_t kRunFlag = 192;                      // bytes 192..255 start a run of b - 192

void decode_pcx(int width, int height, const std::uint8_t* file, std::uint8_t* dst,
                std::size_t file_size) {
    if (file_size < kHeaderBytes + kTrailerBytes) return;
    // The run-length data lies between the header and the trailer; a run whose
    // value byte would lie in the trailer is not taken.
    const std::size_t data_end = file_size - kTrailerBytes;
    const std::size_t total = width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
    std::size_t in = kHeaderBytes;
    std::size_t n = 0;
    while (n < total && in < data_end) {
        const std::uint8_t b = file[in];
        if (b >= kRunFlag) {
            if (in + 1 >= data_end) break;
            const std::size_t run = std::min<std::size_t>(b - kRunFlag, total - n);
            std::fill_n(dst + n, run, file[in + 1]);
            n += run;
            in += 2;
        } else {
            dst[n++] = b;
            in += 1;
        }
    }

    const std::uint8_t* palette = file + (file_size - kPcxPaletteBytes);
    for (int i = 0; i < kPcxPaletteBytes; ++i) g_pcx_palette[i] = std::uint8_t(palette[i] / 4);
}

void expand_palette(const std::uint8_t* indices, std::uint32_t* dst, int count) {
    // Blue, green, red of each entry as the low three bytes of a pixel word.
    std::uint32_t colour[256];
    for (int k = 0; k < 256; ++k) {
        const std::uint8_t* entry = g_pcx_palette + 3 * k;
        colour[k] = std::uint32_t(std::uint8_t(entry[2] * 4)) |
                    std::uint32_t(std::uint8_t(entry[1] * 4)) << 8 |
                    std::uint32_t(std::uint8_t(entry[0] * 4)) << 16;
    }
    for (int i = 0; i < count; ++i) dst[i] = (dst[i] & 0xFF000000u) | colour[indices[i]];
}
