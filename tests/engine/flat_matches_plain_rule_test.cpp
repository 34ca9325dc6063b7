// Rasterizer B's fast fill sets up eight rows at a time and draws them in
// blocks of eight columns, eight depth chains side by side; here it is held
// to its plain twin, one row and one pixel after another, on random triangles
// over random depth buffers (ties, zeros and NaNs included) and random frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "image/image.h"
#include "tests/support/xorshift.h"

namespace {

struct Case {
    const char* name;
    float reach;      // corners within this far of the screen's centre
    float near, far;  // camera z range of the corners
};

// Small triangles start and end rows at every column of a block; large ones
// run rows across the screen and cut them at both edges and at row 199;
// triangles beyond the screen give ends far outside the int range.
const Case kCases[] = {
    {"small", 12.0f, -40.0f, 200.0f},
    {"cube-sized", 40.0f, -60.0f, 300.0f},
    {"screen-sized", 250.0f, -60.0f, 300.0f},
    {"beyond the screen", 1.0e12f, -79.0f, 50.0f},
    {"near the eye", 120.0f, -79.0f, -70.0f},
};

const int kNewShades[] = {0, 1, 256, 257, -256, -1};

TEST(FastFlatRasterizer, EveryTriangleMatchesThePlainRule) {
    Xorshift32 random{2463534242u};
    g_view_dist = 80.0f;
    const float depths[] = {0.0f, 0.005f, 0.01f, 0.02f, std::nanf(""), 1.0f};
    for (const Case& c : kCases) {
        for (int trial = 0; trial < 300; ++trial) {
            for (auto& p : g_frame.pixels) p = random.next();
            for (auto& z : g_zbuffer) z = depths[random.next() % 6];
            TriVertex corners[3];
            for (auto& v : corners)
                v = {random.between(-c.reach, c.reach), random.between(-c.reach, c.reach), random.between(c.near, c.far),
                     0.0f, 0.0f};
            // Now and then two corners on one row, or one on a whole row.
            if (trial % 5 == 1) corners[1].y = corners[trial % 3 == 0 ? 0 : 2].y;
            if (trial % 5 == 2) corners[trial % 3].y = std::round(corners[trial % 3].y);
            const int colour = static_cast<int>(random.next());
            // The flag counts by its low byte, as the colours do.
            const int new_shade = kNewShades[random.next() % 6];
            const float kept_shade = random.between(0.0f, 1.0f);
            // Both windings, so each triangle is drawn once and culled once.
            for (const bool reversed : {false, true}) {
                const std::vector<std::uint32_t> frame(g_frame.pixels, g_frame.pixels + kFramePixels);
                const std::vector<float> depth(g_zbuffer, g_zbuffer + kZbufferSize);
                g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                g_face_shade = kept_shade;
                project_triangle();
                fill_projected_flat_triangle_plain(colour, colour >> 8, colour >> 16, new_shade);
                const std::vector<std::uint32_t> expected_frame(g_frame.pixels, g_frame.pixels + kFramePixels);
                const std::vector<float> expected_depth(g_zbuffer, g_zbuffer + kZbufferSize);
                const float expected_shade = g_face_shade;
                std::copy(frame.begin(), frame.end(), g_frame.pixels);
                std::copy(depth.begin(), depth.end(), g_zbuffer);
                g_tri[0] = corners[reversed ? 2 : 0], g_tri[1] = corners[1], g_tri[2] = corners[reversed ? 0 : 2];
                g_face_shade = kept_shade;
                project_triangle();
                fill_projected_flat_triangle_fast(colour, colour >> 8, colour >> 16, new_shade);
                ASSERT_EQ(0, std::memcmp(expected_frame.data(), g_frame.pixels, kFrameBytes)) << c.name << " " << trial;
                ASSERT_EQ(0, std::memcmp(expected_depth.data(), g_zbuffer, sizeof g_zbuffer)) << c.name << " " << trial;
                ASSERT_EQ(std::memcmp(&expected_shade, &g_face_shade, sizeof g_face_shade), 0) << c.name << " " << trial;
            }
        }
    }
}

}  // namespace
