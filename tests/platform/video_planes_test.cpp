// The recorder's planes: BT.709 video-range colour, the published values of
// the primaries and greys, and how a picture of each kind lands in the planes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/video_planes.h"
#include "platform/host/video_planes_internal.h"

namespace {

// Checks the conversion of pictures to video planes in two steps. Single colours go through
// bt709_video_range first; whole pictures then go through picture_to_planes, with that same
// function giving the expected values. The planes lie one after another in a single buffer, Y,
// then Cb, then Cr, each kVideoPlaneSize bytes long.
struct ColourCase {
    std::uint32_t rgb;
    int y, cb, cr;
};

TEST(VideoPlanes, ColoursAreBt709InTheVideoRange) {
    // Black is 16 and white 235, so the grey 0x808080 gives 16 + 219 * 128 / 255 = 125.9, rounded
    // to 126. Greys have both colour differences at 128.
    const ColourCase cases[] = {
        {0x000000, 16, 128, 128},  {0xFFFFFF, 235, 128, 128}, {0x808080, 126, 128, 128},
        {0xFF0000, 63, 102, 240},  {0x00FF00, 173, 42, 26},   {0x0000FF, 32, 240, 118},
        {0xFFFF00, 219, 16, 138},  {0x00FFFF, 188, 154, 16},  {0xFF00FF, 78, 214, 230},
    };
    for (const ColourCase& c : cases) {
        const VideoColour v = bt709_video_range(c.rgb);
        EXPECT_EQ(v.y, c.y) << std::hex << c.rgb;
        EXPECT_EQ(v.cb, c.cb) << std::hex << c.rgb;
        EXPECT_EQ(v.cr, c.cr) << std::hex << c.rgb;
    }
}

// Both coordinates reach all three colour bytes, so a swapped or shifted pixel tends to show. For
// example, (1, 1) gives 0x010203 ^ 0x030201 = 0x020002.
std::uint32_t pattern(int x, int y) { return static_cast<std::uint32_t>(x * 0x010203 ^ y * 0x030201) & 0xFFFFFF; }

TEST(VideoPlanes, EachPictureLandsWhereItsPixelsAre) {
    struct PictureCase {
        int width, height;
    };
    // The demo's own size, one twice as large, and one that is not a multiple.
    for (const PictureCase size : {PictureCase{320, 200}, PictureCase{640, 400}, PictureCase{360, 240}}) {
        MonitorPicture picture{size.width, size.height, {}};
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) picture.pixels.push_back(pattern(x, y));
        std::vector<std::uint8_t> planes;
        picture_to_planes(picture, &planes);
        ASSERT_EQ(planes.size(), 3 * kVideoPlaneSize);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 199}, std::pair{319, 199},
                                  std::pair{123, 77}}) {
            const std::size_t at = static_cast<std::size_t>(y) * kVideoPlaneWidth + x;
            // The source pixel is found by multiplying first and dividing last, rounding down, so
            // sizes that are not a multiple work too.
            const VideoColour want = bt709_video_range(
                pattern(x * size.width / kVideoPlaneWidth, y * size.height / kVideoPlaneHeight));
            EXPECT_EQ(planes[at], want.y) << size.width << " at " << x << "," << y;
            EXPECT_EQ(planes[kVideoPlaneSize + at], want.cb) << size.width << " at " << x << "," << y;
            EXPECT_EQ(planes[2 * kVideoPlaneSize + at], want.cr) << size.width << " at " << x << "," << y;
        }
    }
}

TEST(VideoPlanes, TextModeIsBlack) {
    // Starts with the wrong size and contents, to show that the buffer is resized and its old
    // bytes are overwritten.
    std::vector<std::uint8_t> planes(7, 99);
    picture_to_planes(MonitorPicture{}, &planes);
    ASSERT_EQ(planes.size(), 3 * kVideoPlaneSize);
    EXPECT_EQ(planes[0], 16);
    EXPECT_EQ(planes[kVideoPlaneSize - 1], 16);
    EXPECT_EQ(planes[kVideoPlaneSize], 128);
    EXPECT_EQ(planes[3 * kVideoPlaneSize - 1], 128);
}

}  // namespace
