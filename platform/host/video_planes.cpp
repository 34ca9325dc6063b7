// The demo's picture as the recorder's encoder takes it: each 0x00RRGGBB
// pixel turned into BT.709 video-range Y, Cb and Cr bytes, one full-size
// plane of each.

#include "platform/host/video_planes.h"

#include <algorithm>

namespace {

// BT.709's weights, Kr = 0.2126 and Kb = 0.0722, scaled to the video range
// (219 steps of luma, 224 of chroma over 255 of each colour), in 16.16 fixed
// point.
constexpr double kOne = 65536.0;
// The cast cuts towards zero, so negative weights need -0.5 to round to the nearest.
constexpr int fixed(double v) { return static_cast<int>(v * kOne + (v < 0 ? -0.5 : 0.5)); }
constexpr double kLuma = 219.0 / 255.0, kChroma = 224.0 / 255.0;
constexpr int kYr = fixed(0.2126 * kLuma), kYg = fixed(0.7152 * kLuma), kYb = fixed(0.0722 * kLuma);
// 1.8556 is 2 * (1 - 0.0722), and 1.5748 below is 2 * (1 - 0.2126). Each chroma row's weights
// cancel to within rounding, so greys come out at 128.
constexpr int kCbR = fixed(-0.2126 / 1.8556 * kChroma), kCbG = fixed(-0.7152 / 1.8556 * kChroma),
              kCbB = fixed(0.5 * kChroma);
constexpr int kCrR = fixed(0.5 * kChroma), kCrG = fixed(-0.7152 / 1.5748 * kChroma),
              kCrB = fixed(-0.0722 / 1.5748 * kChroma);
constexpr int kHalf = 1 << 15;

// The shift rounds down, for negative chroma sums too, so adding half first gives the nearest
// step. White's luma sum is 255 * 56284, which becomes 219, and with the offset 235.
std::uint8_t rounded(int offset, int sum) { return static_cast<std::uint8_t>(offset + ((sum + kHalf) >> 16)); }

// One row of words into the three planes; plain integer arithmetic, which the
// compiler turns into vector code.
void convert_row(const std::uint32_t* words, int count, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr) {
    for (int i = 0; i < count; ++i) {
        const int r = static_cast<int>(words[i] >> 16 & 0xFF), g = static_cast<int>(words[i] >> 8 & 0xFF),
                  b = static_cast<int>(words[i] & 0xFF);
        y[i] = rounded(16, kYr * r + kYg * g + kYb * b);
        cb[i] = rounded(128, kCbR * r + kCbG * g + kCbB * b);
        cr[i] = rounded(128, kCrR * r + kCrG * g + kCrB * b);
    }
}

}  // namespace

VideoColour bt709_video_range(std::uint32_t rgb) {
    VideoColour c{};
    convert_row(&rgb, 1, &c.y, &c.cb, &c.cr);
    return c;
}

void picture_to_planes(const MonitorPicture& picture, std::vector<std::uint8_t>* planes) {
    planes->resize(3 * kVideoPlaneSize);
    std::uint8_t* const y = planes->data();
    std::uint8_t* const cb = y + kVideoPlaneSize;
    std::uint8_t* const cr = cb + kVideoPlaneSize;
    if (picture.pixels.empty()) {
        const VideoColour black = bt709_video_range(0);
        std::fill_n(y, kVideoPlaneSize, black.y);
        std::fill_n(cb, kVideoPlaneSize, black.cb);
        std::fill_n(cr, kVideoPlaneSize, black.cr);
        return;
    }
    // Rows lie end to end without padding, so the whole picture can pass as one long row.
    if (picture.width == kVideoPlaneWidth && picture.height == kVideoPlaneHeight) {
        convert_row(picture.pixels.data(), static_cast<int>(kVideoPlaneSize), y, cb, cr);
        return;
    }
    std::vector<std::uint32_t> row(kVideoPlaneWidth);
    for (int line = 0; line < kVideoPlaneHeight; ++line) {
        const std::uint32_t* from =
            picture.pixels.data() + static_cast<std::size_t>(line * picture.height / kVideoPlaneHeight) * picture.width;
        for (int column = 0; column < kVideoPlaneWidth; ++column)
            row[static_cast<std::size_t>(column)] = from[column * picture.width / kVideoPlaneWidth];
        const std::size_t at = static_cast<std::size_t>(line) * kVideoPlaneWidth;
        convert_row(row.data(), kVideoPlaneWidth, y + at, cb + at, cr + at);
    }
}
