// Rasterizer A's fast fill draws a triangle's spans in batches, eight depth
// chains and eight pixels at a time; here it is held to its plain twin, one
// span and one pixel after another, on random triangles over random depth
// buffers (ties, zeros and NaNs included) and textures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "image/image.h"
#include "tests/support/beside_corners.h"
#include "tests/support/xorshift.h"

namespace {

struct Case {
    const char* name;
    float reach;       // corners within this far of the screen's centre
    float near, far;   // camera z range of the corners
    float texel_span;  // u and v range
    int texture_side;
};

// Small triangles make tails of every length; large ones full spans and
// clipping at every edge; far-off texel coordinates wrap.
const Case kCases[] = {
    {"small", 30.0f, -40.0f, 200.0f, 64.0f, 256},
    {"screen-sized", 250.0f, -60.0f, 300.0f, 300.0f, 64},
    {"beyond the screen", 2000.0f, -79.0f, 50.0f, 1.0e6f, 128},
    {"near the eye", 120.0f, -79.0f, -70.0f, 500.0f, 16},
};

TEST(FastTexturedRasterizer, EveryTriangleMatchesThePlainRule) {
    Xorshift32 random{88172645u};
    g_view_dist = 80.0f;
    const float depths[] = {0.0f, 0.005f, 0.01f, 0.02f, std::nanf(""), 1.0f};
    for (const Case& c : kCases) {
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(c.texture_side * c.texture_side));
        for (auto& t : texels) t = random.next();
        for (int trial = 0; trial < 60; ++trial) {
            for (auto& p : g_frame.pixels) p = random.next();
            for (auto& z : g_zbuffer) z = depths[random.next() % 6];
            TriVertex corners[3];
            for (auto& v : corners)
                v = {random.between(-c.reach, c.reach), random.between(-c.reach, c.reach), random.between(c.near, c.far),
                     random.between(-c.texel_span, c.texel_span), random.between(-c.texel_span, c.texel_span)};
            // Both windings, so each triangle is drawn once and culled once.
            for (const bool reversed : {false, true}) {
                std::vector<std::uint32_t> frame(g_frame.pixels, g_frame.pixels + kFramePixels);
                std::vector<float> depth(g_zbuffer, g_zbuffer + kZbufferSize);
                g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                fill_textured_triangle_plain(texels.data(), c.texture_side, c.texture_side);
                std::vector<std::uint32_t> expected_frame(g_frame.pixels, g_frame.pixels + kFramePixels);
                std::vector<float> expected_depth(g_zbuffer, g_zbuffer + kZbufferSize);
                std::copy(frame.begin(), frame.end(), g_frame.pixels);
                std::copy(depth.begin(), depth.end(), g_zbuffer);
                g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                fill_textured_triangle_fast(texels.data(), c.texture_side, c.texture_side);
                ASSERT_EQ(0, std::memcmp(expected_frame.data(), g_frame.pixels, kFrameBytes)) << c.name << " " << trial;
                ASSERT_EQ(0, std::memcmp(expected_depth.data(), g_zbuffer, sizeof g_zbuffer)) << c.name << " " << trial;
            }
        }
    }
}

// Triangles just beside the screen are skipped without their rows; corners
// a hair over a pixel out, with far corners on the same side, and those a
// hair inside, must draw what the plain rule draws: across the rows, and
// above row 0 with the bottom corner between -1 and 0, where row 0 lies past
// the corners and its ends on the edges extended. At z = 0 the projection
// only moves x by 160 and y by 100.
TEST(FastTexturedRasterizer, TrianglesBesideTheScreenDrawWhatThePlainRuleDraws) {
    Xorshift32 random{88172645u};
    g_view_dist = 80.0f;
    std::vector<std::uint32_t> texels(64 * 64, 0x00ABCDEFu);
    const struct {
        float top, bottom;  // screen rows of the corners
    } row_bands[] = {{50.0f, 350.0f}, {-3.0f, -0.0001f}};
    int drawn_past_the_corners = 0;
    for (const auto& rows : row_bands) {
        for (const float edge : {-1.0f, -0.9999f, 0.25f, 320.0f, 320.0001f, 319.0f, 318.5f}) {
            for (int trial = 0; trial < 200; ++trial) {
                for (auto& p : g_frame.pixels) p = 0;
                std::memset(g_zbuffer, 0, sizeof g_zbuffer);
                TriVertex corners[3];
                corners_beside(random, edge, 160.0f, 100.0f, rows.top, rows.bottom, corners);
                for (const bool reversed : {false, true}) {
                    g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                    fill_textured_triangle_plain(texels.data(), 64, 64);
                }
                const std::vector<std::uint32_t> expected(g_frame.pixels, g_frame.pixels + kFramePixels);
                if (rows.bottom < 0.0f)
                    drawn_past_the_corners += std::count(expected.begin(), expected.end(), 0u) < kFramePixels;
                for (auto& p : g_frame.pixels) p = 0;
                std::memset(g_zbuffer, 0, sizeof g_zbuffer);
                for (const bool reversed : {false, true}) {
                    g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                    fill_textured_triangle_fast(texels.data(), 64, 64);
                }
                ASSERT_EQ(0, std::memcmp(expected.data(), g_frame.pixels, kFrameBytes)) << edge << " " << trial;
            }
        }
    }
    // Enough of those rows reach the screen that the comparison means something.
    EXPECT_GT(drawn_past_the_corners, 20);
}

}  // namespace
