// draw_mesh_flat: each face through rasterizer B as its own triangle, corners
// a, b, c, under a shade of its own, never the one the face before it left.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "image/image.h"
#include "tests/scenes/frame_probe.h"

namespace {

constexpr int kBlue = 58, kGreen = 128, kRed = 54;
constexpr std::uint32_t kUntouched = 0x11000000u;

// Two faces side by side that turn to the eye at different angles, so that
// their shades differ, and a third, the first one's corners turned the other
// way round.
const MeshFace kFaces[] = {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}};

class FlatMesh : public ::testing::Test {
protected:
    void SetUp() override {
        fill_pixels(g_frame.pixels, kUntouched);
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        g_face_shade = 0.5f;
        g_view_dist = 80.0f;
        // At z = 0 a camera point lands at column 160 + x, row 100 + y.
        g_verts_out[0] = {-80.0f, -60.0f, 0.0f};
        g_verts_out[1] = {0.0f, -60.0f, 0.0f};
        g_verts_out[2] = {-80.0f, 60.0f, 0.0f};
        g_verts_out[3] = {60.0f, 60.0f, 50.0f};
    }
};

std::vector<std::uint8_t> frame_copy() {
    return {frame_bytes(g_frame), frame_bytes(g_frame) + kFrameBytes};
}

TEST_F(FlatMesh, EachFaceIsItsOwnTriangleUnderItsOwnShade) {
    for (const MeshFace& f : kFaces) {
        const int corners[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = g_verts_out[corners[k]];
            g_tri[k] = {p.x, p.y, p.z, 0.0f, 0.0f};
        }
        draw_flat_triangle(kBlue, kGreen, kRed, 1);
    }
    const std::vector<std::uint8_t> expected = frame_copy();
    const float last_shade = g_face_shade;
    SetUp();
    draw_mesh_flat(kFaces, 3, kBlue, kGreen, kRed);
    EXPECT_EQ(frame_copy(), expected);
    EXPECT_EQ(g_face_shade, last_shade);

    // Not a vacuous match: both faces drawn, in colours of their own, the
    // one turned away nowhere.
    const std::uint8_t left = frame_at(100, 60, 1), right = frame_at(160, 110, 1);
    EXPECT_NE(left, 0x00);
    EXPECT_NE(right, 0x00);
    EXPECT_NE(left, right);
    SetUp();
    draw_mesh_flat(&kFaces[2], 1, kBlue, kGreen, kRed);
    for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(g_frame.pixels[i], kUntouched) << i;
}

TEST_F(FlatMesh, DrawsOnlyTheFirstFaceCountFaces) {
    draw_mesh_flat(kFaces, 0, kBlue, kGreen, kRed);
    EXPECT_EQ(frame_at(100, 60, 1), 0x00);
    draw_mesh_flat(kFaces, 1, kBlue, kGreen, kRed);
    EXPECT_NE(frame_at(100, 60, 1), 0x00);
    EXPECT_EQ(frame_at(160, 110, 1), 0x00);
}

}  // namespace
