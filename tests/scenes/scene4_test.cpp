// Scene 4: its set-up, the first frame's flash, the black top row and right
// edge of the dither, the counters against a scripted song position, and the
// fade-out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "scenes/scene4_internal.h"
#include "shell/shell_internal.h"
#include "tests/scenes/frame_probe.h"
#include "engine/transform_internal.h"
#include "scenes/mesh_buffers.h"

namespace {

class Scene4 : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_pos = 14;
        g_music_row = 0;
        scene4_setup();
    }
    static void ticks(int count) {
        for (int t = 0; t < count; ++t) scene4_per_tick();
    }
};

TEST_F(Scene4, SetUpKeepsTheSpheresNormalsApartFromTheRings) {
    EXPECT_EQ(g_saved_vertex_count, 130);
    EXPECT_EQ(g_saved_face_count, 256);
    EXPECT_EQ(g_mesh_vertex_count, 256);
    EXPECT_EQ(g_mesh_face_count, 512);
    EXPECT_EQ(g_view_dist, 80.0f);
    EXPECT_EQ(g_fov, 0.7853981f);
    EXPECT_NEAR(vec3_length(g_verts_b[0]), 184.56f * 0.3f, 0.01f);
    // The spheres' normals as the sphere alone gives them; the ring's in g_normal_xy.
    float ring[2 * kMeshCapacity];
    std::memcpy(ring, g_normal_xy, sizeof ring);
    compute_normal_xy(g_verts_b, g_faces_a, g_saved_face_count, g_saved_vertex_count);
    EXPECT_EQ(std::memcmp(g_normal_xy_a, g_normal_xy, sizeof(float) * 2 * 130), 0);
    compute_normal_xy(g_verts_c, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
    EXPECT_EQ(std::memcmp(ring, g_normal_xy, sizeof(float) * 2 * 256), 0);
}

TEST_F(Scene4, SetUpLeavesTheTickClockRunning) {
    g_last_tick = 1234;
    scene4_setup();
    EXPECT_EQ(g_last_tick, 1234u);
}

TEST_F(Scene4, FirstFrameIsWhiteInEveryByte) {
    fill_pixels(g_frame.pixels, pixel_word(1, 2, 3, 4));
    scene4_draw();
    const std::uint8_t* bytes = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(bytes[i], 255) << "byte " << i;
}

// Whether the meshes reached cell row 0 or column 78 before the top row was
// cleared: the cells' depth is not cleared with their levels.
bool drawn_in_top_row() {
    for (int c = 0; c < kCellColumns; ++c)
        if (g_cell_depth[c] != 0.0f) return true;
    return false;
}

TEST_F(Scene4, TopPixelRowsAndRightPixelColumnsAreBlackUnderTheDither) {
    // Without the overlay, the flash and the ring's dimming, at the first
    // frame whose meshes reach the top row of the grid.
    std::memset(g_texture, 0, sizeof g_texture);
    g_scene4.flash = 0;
    g_scene4.ring_dim = 0.0f;
    int frame = 0;
    for (; frame < 100; ++frame) {
        scene4_draw();
        if (drawn_in_top_row()) break;
        ticks(25);
    }
    ASSERT_LT(frame, 100) << "the meshes never reach the top row";
    int white = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool is_white = (g_frame.pixels[y * kFrameWidth + x] & 0xFFFFFFu) != 0;
            white += is_white;
            if (y < 4 || x >= 316) {
                ASSERT_FALSE(is_white) << x << ", " << y;
            }
        }
    EXPECT_GT(white, 1000) << "the ring and spheres show below";
}

TEST_F(Scene4, TheOverlayStillCoversTheBlackEdges) {
    std::memset(g_texture, 0, sizeof g_texture);
    const int covered[] = {0, 2 * kFrameWidth + 40, 100 * kFrameWidth + 317, kFramePixels - 1};
    for (const int i : covered) g_texture[i] = pixel_word(5, 0, 90);
    g_scene4.flash = 0;
    scene4_draw();
    for (const int i : covered) EXPECT_EQ(g_frame.pixels[i] & 0xFFFFFFu, pixel_word(5, 0, 90)) << i;
}

TEST_F(Scene4, FlashIsGoneAfterSixtyFourTicksAndTheRingDimAfterEightHundred) {
    ticks(63);
    EXPECT_EQ(g_scene4.flash, 3);
    ticks(1);
    EXPECT_EQ(g_scene4.flash, 0);
    // 16 - 0.02 per tick, stored as float after each step.
    ticks(790 - 64);
    EXPECT_NEAR(g_scene4.ring_dim, 0.2f, 0.01f);
    EXPECT_EQ(trunc_to_int(g_scene4.ring_dim), 0) << "every ring cell at its full level";
    ticks(20);
    EXPECT_EQ(g_scene4.ring_dim, 0.0f);
    ticks(100);
    EXPECT_EQ(g_scene4.ring_dim, 0.0f);
    EXPECT_EQ(g_scene4.flash, 0);
}

TEST_F(Scene4, BrightestRingCellsShowAfterFiftyTicks) {
    ticks(49);
    EXPECT_EQ(trunc_to_int(g_scene4.ring_dim), 15);
    ticks(2);
    EXPECT_EQ(trunc_to_int(g_scene4.ring_dim), 14);
}

struct FadeCase {
    std::uint32_t position, row;
    bool counts;
};

TEST_F(Scene4, FadeOutCountsFromRowTwentyOneOfPositionNineteen) {
    const FadeCase cases[] = {{19, 20, false}, {19, 21, true}, {19, 63, true},
                              {18, 40, false}, {20, 30, false}, {0, 21, false}};
    for (const FadeCase& c : cases) {
        g_scene4.fade_out = 0;
        g_music_pos = c.position;
        g_music_row = c.row;
        scene4_per_tick();
        EXPECT_EQ(g_scene4.fade_out, c.counts ? 1 : 0) << c.position << " row " << c.row;
    }
    g_music_pos = 19;
    g_music_row = 40;
    ticks(300);
    EXPECT_EQ(g_scene4.fade_out, 255);
}

TEST_F(Scene4, FullFadeOutMakesEveryByteZero) {
    g_scene4.fade_out = 255;
    scene4_draw();  // the flash of 255 first whitens every byte
    const std::uint8_t* bytes = frame_bytes(g_frame);
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(Scene4, EveryCellLevelStaysWithinTheGlyphTable) {
    // The expansion asserts it; here on frames along the flight, with the ring dimmed and not.
    for (int frame = 0; frame < 12; ++frame) {
        scene4_draw();
        for (const std::uint8_t cell : g_cell_shade) ASSERT_LE(cell, 15) << "frame " << frame;
        ticks(150);
    }
}

}  // namespace
