// Scene 7: the first frame's camera, the normals taken once from the turned
// ring, the top cell row left as drawn, the black right edge, the end test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "scenes/scene7.h"
#include "shell/shell.h"
#include "tests/scenes/frame_probe.h"
#include "scenes/mesh_buffers.h"

namespace {

// Each test starts from a fresh set-up with no ticks run, which is the state of the scene's first
// frame.
class Scene7 : public ::testing::Test {
protected:
    void SetUp() override {
        g_music_pos = 24;
        scene7_setup();
    }
    static void ticks(int count) {
        for (int t = 0; t < count; ++t) scene7_per_tick();
    }
};

TEST_F(Scene7, FirstFrameLooksOneRadianAheadFromTheTopOfTheCircle) {
    // Set after the set-up, so the zero checked below must come from scene7_draw() itself.
    g_roll = 0.7f;
    scene7_draw();
    EXPECT_FLOAT_EQ(g_cam_eye.x, 0.0f);
    EXPECT_FLOAT_EQ(g_cam_eye.y, 140.0f);
    EXPECT_FLOAT_EQ(g_cam_eye.z, 40.0f);
    // One radian ahead on the circle of radius 140 is 140 sin 1 = 117.8 and 140 cos 1 = 75.6; the
    // height is 100 sin 3 = 14.1.
    EXPECT_NEAR(g_cam_target.x, 117.8, 0.05);
    EXPECT_NEAR(g_cam_target.y, 75.6, 0.05);
    EXPECT_NEAR(g_cam_target.z, 14.1, 0.05);
    EXPECT_FLOAT_EQ(g_cam_target.x, static_cast<float>(140.0 * std::sin(1.0)));
    EXPECT_FLOAT_EQ(g_cam_target.z, static_cast<float>(100.0 * std::sin(3.0)));
    EXPECT_EQ(g_roll, 0.0f);
    EXPECT_EQ(g_fov, 1.7453293f);
    EXPECT_EQ(g_view_dist, 80.0f);
}

TEST_F(Scene7, NormalsComeOnceFromTheTurnedRingWhichIsDrawnUnturned) {
    float normals[2 * kMeshCapacity];
    // Kept aside because each compute_normal_xy() call below overwrites g_normal_xy.
    std::memcpy(normals, g_normal_xy, sizeof normals);
    // Not the unturned ring's normals.
    compute_normal_xy(g_verts_c, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
    EXPECT_NE(std::memcmp(normals, g_normal_xy, sizeof(float) * 2 * 128), 0);
    // The turned ring's, and they stay through the flight.
    set_object_rotation(40.0f, 3.0f, 1.0f);
    transform_object(g_verts_c, g_verts_out, g_mesh_vertex_count, 0, 0, 0);
    // Besides giving the values to compare, this puts the set-up's normals back, which the flight
    // below needs for its own check.
    compute_normal_xy(g_verts_out, g_faces_b, g_mesh_face_count, g_mesh_vertex_count);
    EXPECT_EQ(std::memcmp(normals, g_normal_xy, sizeof normals), 0);
    // A draw that wrote turned coordinates back into g_verts_c would change this vertex.
    const Vec3 first = g_verts_c[0];
    for (int frame = 0; frame < 5; ++frame) {
        scene7_draw();
        ticks(100);
    }
    EXPECT_EQ(std::memcmp(normals, g_normal_xy, sizeof normals), 0);
    EXPECT_EQ(std::memcmp(&first, &g_verts_c[0], sizeof first), 0);
    EXPECT_EQ(g_mesh_vertex_count, 128);
    EXPECT_EQ(g_mesh_face_count, 256);
}

TEST_F(Scene7, TheTopCellRowShowsWhatWasDrawnTheRightEdgeStaysBlack) {
    std::memset(g_texture, 0, sizeof g_texture);  // no overlay
    int frame = 0;
    bool top_row_lit = false;
    // Flies on 37 ticks at a time until the ring reaches the top cells. No ticks follow the frame
    // that does, so g_frame and g_cell_shade still belong to the same draw.
    for (; frame < 60 && !top_row_lit; ++frame) {
        scene7_draw();
        // The first kCellColumns entries are the grid's top row.
        for (int c = 0; c < kCellColumns; ++c) top_row_lit |= g_cell_shade[c] != 0;
        if (!top_row_lit) ticks(37);
    }
    ASSERT_TRUE(top_row_lit) << "the ring never reaches the top row of the grid";
    int white_top = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool white = (g_frame.pixels[y * kFrameWidth + x] & 0xFFFFFFu) != 0;
            // The top cell row covers pixel rows 0 to 3.
            if (y < 4) white_top += white;
            if (x >= 316) {
                ASSERT_FALSE(white) << x << ", " << y;
            }
        }
    EXPECT_GT(white_top, 0);
}

// Samples ten moments of the flight, from tick 0 to tick 990, and checks every cell of the grid at
// each; levels run from 0 to 15.
TEST_F(Scene7, EveryCellLevelStaysWithinTheGlyphTable) {
    for (int frame = 0; frame < 10; ++frame) {
        scene7_draw();
        for (const std::uint8_t cell : g_cell_shade) ASSERT_LE(cell, 15) << "frame " << frame;
        ticks(110);
    }
}

}  // namespace
