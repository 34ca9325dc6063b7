// The window's scaler: what each filter makes of flat colour, of whole-number
// multiples and of a hard edge, and that it keeps to the rows it is given.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/picture_scaler.h"
#include "tests/support/xorshift.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr std::uint32_t kUnwritten = 0xA5A5A5A5;

struct Scaled {
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Scaled scale(const std::vector<std::uint32_t>& picture, int width, int height, ScaleFilter filter) {
    Scaled out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, kUnwritten)};
    PictureScaler scaler(kWidth, kHeight, width, height, filter);
    scaler.scale(picture.data(), reinterpret_cast<std::uint8_t*>(out.pixels.data()), width * 4);
    return out;
}

// The left half red, the right half blue.
std::vector<std::uint32_t> red_then_blue() {
    std::vector<std::uint32_t> picture(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) picture[y * kWidth + x] = x < kWidth / 2 ? 0xFF0000 : 0x0000FF;
    return picture;
}

const ScaleFilter kFilters[] = {ScaleFilter::nearest, ScaleFilter::sharp, ScaleFilter::linear};

TEST(PictureScaler, FlatColourStaysFlatAtEverySize) {
    const std::vector<std::uint32_t> flat(kWidth * kHeight, 0x40C0FE);
    const int sizes[][2] = {{960, 720}, {1000, 750}, {1280, 960}, {333, 250}, {200, 150}, {320, 200}};
    for (ScaleFilter filter : kFilters)
        for (const auto& [w, h] : sizes) {
            const Scaled out = scale(flat, w, h, filter);
            for (std::uint32_t p : out.pixels)
                ASSERT_EQ(p, 0x40C0FEu) << "filter " << static_cast<int>(filter) << " at " << w << "x" << h;
        }
}

TEST(PictureScaler, NearestAndSharpRepeatEachPixelAtWholeMultiples) {
    Xorshift32 random{12345};
    std::vector<std::uint32_t> picture(kWidth * kHeight);
    for (std::uint32_t& p : picture) p = random.next() & 0xFFFFFF;
    for (ScaleFilter filter : {ScaleFilter::nearest, ScaleFilter::sharp})
        for (const auto& [kx, ky] : {std::pair{3, 3}, std::pair{4, 4}, std::pair{2, 3}}) {
            const Scaled out = scale(picture, kWidth * kx, kHeight * ky, filter);
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    ASSERT_EQ(out.at(x, y), picture[(y / ky) * kWidth + x / kx]) << x << "," << y;
        }
}

// 320 to 1000 columns. Sharp makes three copies of each pixel, then scales
// smoothly to the width by less than one such pixel per column: at most two
// columns fall between the copies of the two colours. Linear spreads the edge
// over three.
TEST(PictureScaler, AHardEdgeStaysHardExceptUnderLinear) {
    const std::vector<std::uint32_t> picture = red_then_blue();
    const int blended_at_most[] = {0, 2, 1000};
    const int blended_at_least[] = {0, 1, 3};
    for (int f = 0; f < 3; ++f) {
        const Scaled out = scale(picture, 1000, 750, kFilters[f]);
        for (int y = 0; y < out.height; y += 37) {
            int blended = 0, previous_red = 255;
            for (int x = 0; x < out.width; ++x) {
                const std::uint32_t p = out.at(x, y);
                const int red = static_cast<int>(p >> 16), green = p >> 8 & 0xFF, blue = p & 0xFF;
                // Each field blends on its own: no carry into the next one, and
                // the two weights add up to the whole.
                ASSERT_EQ(green, 0) << x;
                ASSERT_LE(red, 255) << "the unused top byte stays 0, at " << x;
                ASSERT_NEAR(red + blue, 255, 1) << x;
                ASSERT_LE(red, previous_red) << "red falls from left to right, at " << x;
                previous_red = red;
                if (red != 0 && red != 255) ++blended;
            }
            EXPECT_LE(blended, blended_at_most[f]) << "filter " << f << " row " << y;
            EXPECT_GE(blended, blended_at_least[f]) << "filter " << f << " row " << y;
        }
    }
}

TEST(PictureScaler, WritesItsRowsAtThePitchAndNothingBetween) {
    const std::vector<std::uint32_t> picture(kWidth * kHeight, 0x123456);
    constexpr int kOutWidth = 400, kOutHeight = 300, kPitchPixels = 512;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kPitchPixels) * kOutHeight, kUnwritten);
    PictureScaler scaler(kWidth, kHeight, kOutWidth, kOutHeight, ScaleFilter::sharp);
    scaler.scale(picture.data(), reinterpret_cast<std::uint8_t*>(out.data()), kPitchPixels * 4);
    for (int y = 0; y < kOutHeight; ++y)
        for (int x = 0; x < kPitchPixels; ++x)
            ASSERT_EQ(out[static_cast<std::size_t>(y) * kPitchPixels + x], x < kOutWidth ? 0x123456u : kUnwritten)
                << x << "," << y;
}

}  // namespace
