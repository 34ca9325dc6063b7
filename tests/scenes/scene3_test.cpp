// Scene 3: its set-up, the blob's pulse, the strip's copy and wrap, the
// sprites' depth test against the meshes, column 319, and the strip's phase
// driven by a scripted song position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene3_internal.h"
#include "shell/shell_internal.h"
#include "tests/scenes/frame_probe.h"
#include "engine/transform_internal.h"
#include "engine/raster_internal.h"
#include "scenes/mesh_buffers.h"

namespace {

class Scene3 : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_pos = 10;
        scene3_setup();
    }
};

TEST_F(Scene3, SetUpKeepsTheLargeSpheresCountsAndBothNormalCopies) {
    EXPECT_EQ(g_saved_vertex_count, 130);
    EXPECT_EQ(g_saved_face_count, 256);
    EXPECT_EQ(g_mesh_vertex_count, 130);
    EXPECT_EQ(g_mesh_face_count, 256);
    EXPECT_EQ(g_view_dist, 80.0f);
    EXPECT_EQ(g_fov, std::nextafter(static_cast<float>(M_PI / 4), 0.0f));
    EXPECT_EQ(g_last_tick, g_ticks.load());
    EXPECT_EQ(g_scene3.strip_level, 255);
    EXPECT_EQ(g_scene3.strip_row, 0);
    for (int i = 0; i < 130; ++i) {
        EXPECT_NEAR(vec3_length(g_verts_a[i]), 184.56f, 0.01f) << i;
        EXPECT_NEAR(vec3_length(g_verts_b[i]), 922.8f, 0.05f) << i;
        EXPECT_NEAR(vec3_length(g_verts_c[i]), 0.18456f, 1e-5f) << i;
        // The same directions at both scales, and a sphere's normals point
        // along its vertices.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(g_normal_xy_a[2 * i + k], g_normal_xy_b[2 * i + k], 1e-5f) << i;
        }
        const Vec3& v = g_verts_b[i];
        const float len = vec3_length(v);
        EXPECT_NEAR(std::fabs(g_normal_xy_b[2 * i]), std::fabs(v.x / len), 0.1f) << i;
        EXPECT_NEAR(std::fabs(g_normal_xy_b[2 * i + 1]), std::fabs(v.y / len), 0.1f) << i;
    }
}

// ---- the blob's pulse ------------------------------------------------------------

// Every blob vertex at (1, -2, 0.5): the pulsed vertex shows its factor exactly.
class PulseBlob : public ::testing::Test {
protected:
    void SetUp() override {
        g_mesh_vertex_count = kMeshCapacity;
        for (Vec3& v : g_verts_c) v = {1.0f, -2.0f, 0.5f};
    }
    static float factor(int i) { return g_verts_world[i].x; }
};

TEST_F(PulseBlob, FactorsAreWholeNumbersFrom170To850ReachingNearBothEnds) {
    float lowest = 1e9f, highest = 0.0f;
    for (int step = 0; step < 315; ++step) {
        pulse_blob(static_cast<float>(step * 0.02));
        for (int i = 0; i < kMeshCapacity; ++i) {
            const float k = factor(i);
            ASSERT_EQ(k, std::trunc(k)) << "vertex " << i;
            ASSERT_GE(k, 170.0f) << "vertex " << i;
            ASSERT_LE(k, 850.0f) << "vertex " << i;
            ASSERT_EQ(g_verts_world[i].y, -2.0f * k);
            ASSERT_EQ(g_verts_world[i].z, 0.5f * k);
            lowest = std::min(lowest, k);
            highest = std::max(highest, k);
        }
    }
    EXPECT_LT(lowest, 175.0f);
    EXPECT_GT(highest, 845.0f);
}

TEST_F(PulseBlob, FirstVertexTruncatesTheWaveAtThePhase) {
    const struct {
        float phase;
        float want;
    } cases[] = {
        {0.0f, 510.0f},
        {static_cast<float>(M_PI / 2), 679.0f},  // 679.99999...: truncated, not rounded
        {static_cast<float>(-M_PI / 2), 340.0f},
        {1.0f, 653.0f},  // 510 + 170 sin 1 = 653.05
    };
    for (const auto& c : cases) {
        pulse_blob(c.phase);
        EXPECT_EQ(factor(0), c.want) << "phase " << c.phase;
    }
}

TEST_F(PulseBlob, WaveTravelsAlongTheVerticesWithASin2iOffset) {
    for (const float phase : {0.0f, 2.5f}) {
        pulse_blob(phase);
        for (const int i : {1, 2, 3, 10, 64, 129, 500, 999}) {
            const double want = 510.0 + 170.0 * std::sin(phase + i * 0.0245436921875) + 170.0 * std::sin(2.0 * i);
            // The phases are summed in float, one step a vertex.
            EXPECT_NEAR(factor(i), want, 1.5) << "vertex " << i << " phase " << phase;
        }
    }
}

TEST_F(PulseBlob, OnlyTheMeshsVerticesAreWritten) {
    g_mesh_vertex_count = 130;
    g_verts_world[130] = {-1.0f, -1.0f, -1.0f};
    pulse_blob(0.0f);
    EXPECT_EQ(g_verts_world[130].x, -1.0f);
}

// ---- the strip ---------------------------------------------------------------------

// Strip pixel (c, r) of the 160x400 picture = blue r mod 256, green r / 256,
// red c: a g_scratch pixel names its source row and column.
void fill_coordinate_strip() {
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 160; ++c) g_picture_a.pixels[r * 160 + c] = pixel_word(r & 255, r >> 8, c, 9);
}

TEST(CopyStrip, ScreenRowKShowsSourceRowStartPlusOnePlusKModulo379) {
    fill_coordinate_strip();
    for (const int start : {0, 1, 178, 179, 377, 378}) {
        fill_pixels(g_scratch.pixels, 0xA5A5A5A5u);
        copy_strip(start);
        for (int k = 0; k < kFrameHeight; ++k) {
            const int source = (start + 1 + k) % 379;
            for (int x = 0; x < kFrameWidth; ++x) {
                const std::uint32_t got = g_scratch.pixels[k * kFrameWidth + x];
                if (x >= 10 && x < 170)
                    ASSERT_EQ(got, pixel_word(source & 255, source >> 8, x - 10, 9))
                        << "start " << start << " row " << k << " column " << x;
                else
                    ASSERT_EQ(got, 0xA5A5A5A5u) << "start " << start << " row " << k << " column " << x;
            }
        }
    }
}

TEST_F(Scene3, StripRowWrapsFrom378ToZeroEveryTick) {
    g_scene3.strip_row = 377;
    scene3_per_tick();
    EXPECT_EQ(g_scene3.strip_row, 378);
    scene3_per_tick();
    EXPECT_EQ(g_scene3.strip_row, 0);
    for (int t = 0; t < 379; ++t) scene3_per_tick();
    EXPECT_EQ(g_scene3.strip_row, 0) << "a cycle of 379 ticks";
}

TEST_F(Scene3, StripBrightensOneLevelATickFromPositionTwelveAndStopsAtZero) {
    for (const std::uint32_t pos : {0u, 10u, 11u}) {
        g_music_pos = pos;
        scene3_per_tick();
        EXPECT_EQ(g_scene3.strip_level, 255) << pos;
    }
    g_music_pos = 12;
    scene3_per_tick();
    EXPECT_EQ(g_scene3.strip_level, 254);
    g_music_pos = 200;
    for (int t = 0; t < 253; ++t) scene3_per_tick();
    EXPECT_EQ(g_scene3.strip_level, 1);
    scene3_per_tick();
    scene3_per_tick();
    EXPECT_EQ(g_scene3.strip_level, 0);
}

// The same frame drawn from the same starting picture at two song positions.
void draw_at(std::uint32_t pos) {
    fill_pixels(g_frame.pixels, pixel_word(200, 200, 200, 0x5A));
    g_music_pos = pos;
    scene3_draw();
}

TEST_F(Scene3, FirstStripFrameAddsNothingAndClearsTheRestOfTheScratch) {
    std::memcpy(g_scratch.pixels, g_texture, kFrameBytes);  // what an earlier scene left
    draw_at(11);
    std::vector<std::uint32_t> without(g_frame.pixels, g_frame.pixels + kFramePixels);
    EXPECT_EQ(std::memcmp(g_scratch.pixels, g_texture, kFrameBytes), 0) << "no strip before position 12";
    draw_at(12);
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_frame.pixels[i], without[i]) << "pixel " << i;
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_scratch.pixels[i], 0u) << "pixel " << i;

    // At full strength the strip's own pixels are added, and only in columns 10..169.
    g_scene3.strip_level = 0;
    draw_at(12);
    int brighter = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const std::uint32_t got = g_frame.pixels[y * kFrameWidth + x];
            const std::uint32_t was = without[y * kFrameWidth + x];
            if (x < 10 || x >= 170) {
                ASSERT_EQ(got, was) << x << ", " << y;
                continue;
            }
            const std::uint32_t strip = g_picture_a.pixels[((1 + y) % 379) * 160 + x - 10];
            for (int ch = 0; ch < 3; ++ch) {
                const int sum = static_cast<int>((was >> (8 * ch) & 255) + (strip >> (8 * ch) & 255));
                ASSERT_EQ(static_cast<int>(got >> (8 * ch) & 255), std::min(sum, 255)) << x << ", " << y;
            }
            brighter += got != was;
        }
    EXPECT_GT(brighter, 1000) << "the strip picture shows";
}

TEST_F(Scene3, ColumnThreeNineteenIsBlackInEveryFrameAndTheSphereCoversTheRest) {
    fill_pixels(g_frame.pixels, pixel_word(255, 255, 255, 0x5A));
    const std::uint32_t positions[] = {10, 11, 12, 13};
    bool first = true;
    for (const std::uint32_t pos : positions) {
        g_music_pos = pos;
        for (int frame = 0; frame < 6; ++frame) {
            scene3_draw();
            for (int y = 0; y < kFrameHeight; ++y) {
                ASSERT_EQ(g_frame.pixels[y * kFrameWidth + 319], 0x5A000000u)
                    << "row " << y << " position " << pos << " frame " << frame;
            }
            if (first) {
                // Never cleared: the inside of the large sphere is the background.
                int untouched = 0;
                for (int i = 0; i < kFramePixels; ++i) untouched += g_frame.pixels[i] == pixel_word(255, 255, 255, 0x5A);
                EXPECT_LT(untouched, kFramePixels / 100);
                first = false;
            }
            // Frames of different length: 1 to 120 ticks.
            for (int t = 0; t < 1 + frame * 23; ++t) scene3_per_tick();
        }
    }
}

TEST_F(Scene3, TheBlobShowsItsNearSideAndTheSphereItsInside) {
    for (const int ticks : {0, 300, 1000}) {
        for (int t = 0; t < ticks; ++t) scene3_per_tick();
        scene3_draw();  // sets the camera and the rotation
        // The blob's centre, the world origin, in camera space.
        Vec3 origin[1] = {{0.0f, 0.0f, 0.0f}};
        Vec3 centre[1];
        transform_to_view(origin, centre, 1);
        const float centre_depth = 1.0f / (centre[0].z + g_view_dist);

        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        pulse_blob(g_scene3.pulse_phase);
        transform_object(g_verts_world, g_verts_tmp, g_mesh_vertex_count, 0, 0, 0);
        transform_to_view(g_verts_tmp, g_verts_out, g_mesh_vertex_count);
        draw_blob_mesh();
        // Spiky, not convex: near its outline a face on the near side may lie
        // beyond the centre, but the bulk of the picture is nearer.
        int drawn = 0, nearer = 0;
        for (const float w : g_zbuffer) {
            drawn += w != 0.0f;
            nearer += w > centre_depth;
        }
        EXPECT_GT(drawn, 500) << "after " << ticks << " ticks";
        EXPECT_GT(nearer, drawn * 9 / 10) << "after " << ticks << " ticks";

        // Seen from within, the large sphere's faces all turn to the camera.
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        transform_object(g_verts_b, g_verts_tmp, g_saved_vertex_count, 0, 0, 0);
        transform_to_view(g_verts_tmp, g_verts_out, g_saved_vertex_count);
        draw_sphere_mesh();
        int covered = 0;
        for (const float w : g_zbuffer) covered += w != 0.0f;
        EXPECT_GT(covered, kFramePixels * 99 / 100) << "after " << ticks << " ticks";
    }
}

// ---- the sprites ------------------------------------------------------------------------

// A camera-space point that lands on screen (sx, sy) at depth z.
Vec3 camera_point(float sx, float sy, float z, float d) {
    return {(sx - 160.0f) * (d + z) / d, (sy - 100.0f) * (d + z) / d, z};
}

class Sprites : public ::testing::Test {
protected:
    void SetUp() override {
        g_view_dist = 80.0f;
        for (std::uint32_t& p : g_sprite) p = pixel_word(10, 20, 30);
        std::memset(g_texture, 0, sizeof g_texture);  // the mesh draws black
        std::memset(g_frame.pixels, 0, kFrameBytes);
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        g_mesh_vertex_count = 2;
        g_verts_out[0] = {0.0f, 0.0f, 0.0f};       // sprite corner (128, 68)
        g_verts_out[1] = {-100.0f, -60.0f, 0.0f};  // odd: never a sprite
    }
    // A quad over the left half of the screen at depth z, through rasterizer A.
    static void draw_left_half(float z) {
        const float d = g_view_dist;
        const Vec3 corners[4] = {camera_point(0, 0, z, d), camera_point(160, 0, z, d), camera_point(160, 200, z, d),
                                 camera_point(0, 200, z, d)};
        const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& face : faces) {
            for (int k = 0; k < 3; ++k) {
                const Vec3& p = corners[face[k]];
                g_tri[k] = {p.x, p.y, p.z, 0.0f, 0.0f};
            }
            draw_textured_triangle(g_texture, kTextureSide, kTextureSide);
        }
    }
    static bool lit(int x, int y) { return g_frame.pixels[y * kFrameWidth + x] == pixel_word(10, 20, 30); }
};

TEST_F(Sprites, EverySecondVertexCentresA64SquareOnItsProjection) {
    g_mesh_vertex_count = 3;
    g_verts_out[2] = {10.0f, 20.0f, 80.0f};  // half size on the screen: corner (133, 78)
    draw_sphere_sprites();
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool in_first = x >= 128 && x < 192 && y >= 68 && y < 132;
            const bool in_second = x >= 133 && x < 197 && y >= 78 && y < 142;
            const std::uint32_t want = in_first && in_second ? pixel_word(20, 40, 60)
                                       : in_first || in_second ? pixel_word(10, 20, 30)
                                                               : 0u;
            ASSERT_EQ(g_frame.pixels[y * kFrameWidth + x], want) << x << ", " << y;
        }
}

TEST_F(Sprites, AVertexAtTheNearPlaneIsSkipped) {
    g_verts_out[0] = {0.0f, 0.0f, -79.0f};  // z = 1 - D exactly
    draw_sphere_sprites();
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_frame.pixels[i], 0u) << i;
    g_verts_out[0] = {0.0f, 0.0f, -78.9f};
    draw_sphere_sprites();
    EXPECT_TRUE(lit(128, 68));
}

TEST_F(Sprites, HiddenWhereAMeshLiesInFrontAndShownOverAMeshBehind) {
    draw_left_half(-40.0f);  // nearer than the sprite at z = 0
    draw_sphere_sprites();
    for (const int x : {128, 140, 155})
        for (const int y : {68, 100, 131}) EXPECT_EQ(g_frame.pixels[y * kFrameWidth + x], 0u) << x << ", " << y;
    for (const int x : {165, 180, 191})
        for (const int y : {68, 100, 131}) EXPECT_TRUE(lit(x, y)) << x << ", " << y;

    SetUp();
    draw_left_half(100.0f);
    draw_sphere_sprites();
    for (const int x : {128, 140, 155, 180, 191})
        for (const int y : {68, 100, 131}) EXPECT_TRUE(lit(x, y)) << x << ", " << y;
}

}  // namespace
