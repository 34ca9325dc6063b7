// The glow sprite family: channel mapping, clipping at every edge, the depth
// test against g_zbuffer, saturation; and draw_point_sprites' projection,
// near-plane rule and choice of operation.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "engine/engine.h"
#include "scenes/scene1_internal.h"
#include "scenes/sprites_internal.h"
#include "tests/scenes/frame_probe.h"

namespace {

// Sprite pixel (r, c): blue r, green 64 + c, red 200; fourth byte 0x5A, which
// must never reach the frame.
void fill_sprite_pattern() {
    for (int r = 0; r < kSpriteSide; ++r)
        for (int c = 0; c < kSpriteSide; ++c)
            g_sprite[r * kSpriteSide + c] = pixel_word(r, 64 + c, 200, 0x5A);
}

void clear_frame_and_depth(std::uint8_t fourth = 0x11) {
    fill_pixels(g_frame.pixels, pixel_word(0, 0, 0, fourth));
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
}

struct SpriteOperation {
    const char* name;
    void (*add)(int, int, float);
    int blue_from, green_from, red_from;  // sprite channel each frame channel gets
};

const SpriteOperation kOperations[] = {
    {"add_sprite_bgr", add_sprite_bgr, 0, 1, 2},
    {"add_sprite_rgb", add_sprite_rgb, 2, 1, 0},
    {"add_sprite_grb", add_sprite_grb, 1, 2, 0},
};

struct Corner {
    int x, y;
};

// Every frame pixel is checked: inside the sprite's square it holds the mapped
// sprite pixel, outside it is untouched.
void expect_sprite_at(const SpriteOperation& op, Corner corner) {
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const long long r = static_cast<long long>(y) - corner.y;
            const long long c = static_cast<long long>(x) - corner.x;
            const bool inside = r >= 0 && r < kSpriteSide && c >= 0 && c < kSpriteSide;
            const int sprite[3] = {static_cast<int>(r), 64 + static_cast<int>(c), 200};
            const int want[3] = {inside ? sprite[op.blue_from] : 0, inside ? sprite[op.green_from] : 0,
                                 inside ? sprite[op.red_from] : 0};
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(frame_at(x, y, ch), want[ch])
                    << op.name << " corner (" << corner.x << ", " << corner.y << ") pixel (" << x << ", "
                    << y << ") channel " << ch;
            ASSERT_EQ(frame_at(x, y, 3), 0x11) << "fourth byte at (" << x << ", " << y << ")";
        }
    }
}

TEST(SpriteFamily, EachOperationMapsChannelsAndClipsAtEveryEdge) {
    const Corner corners[] = {
        {100, 50},           // whole on screen
        {300, -10},          // rows 10..63 on rows 0..53, columns 0..19
        {-40, 150},          // columns 40..63 on 0..23, rows 0..49 on 150..199
        {256, 136},          // the last column and row of the screen hold sprite (63, 63)
        {-63, -63},          // only sprite pixel (63, 63), at (0, 0)
        {320, 0},            // just off the right edge
        {0, 200},            // just below
        {INT_MAX, INT_MIN},  // a projection that overflowed
        {INT_MIN, INT_MAX},
    };
    fill_sprite_pattern();
    for (const SpriteOperation& op : kOperations) {
        for (const Corner corner : corners) {
            clear_frame_and_depth();
            op.add(corner.x, corner.y, 0.0f);
            expect_sprite_at(op, corner);
        }
    }
}

TEST(SpriteFamily, AddsOnlyWhereTheDepthBufferIsNotNearer) {
    fill_sprite_pattern();
    for (const SpriteOperation& op : kOperations) {
        clear_frame_and_depth();
        // Columns 0..31 of the sprite lie behind something nearer (0.5), column
        // 32 exactly at the sprite's depth, the rest in front of the far value.
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                g_zbuffer[y * kFrameWidth + x] = x < 132 ? 0.5f : x == 132 ? 0.25f : 0.1f;
        op.add(100, 20, 0.25f);
        for (int c = 0; c < kSpriteSide; ++c) {
            const bool drawn = 100 + c >= 132;
            EXPECT_EQ(frame_at(100 + c, 40, 1) != 0, drawn) << op.name << " sprite column " << c;
        }
        EXPECT_EQ(g_zbuffer[40 * kFrameWidth + 100], 0.5f) << "the depth buffer is only read";
        EXPECT_EQ(g_zbuffer[40 * kFrameWidth + 140], 0.1f);
    }
}

TEST(SpriteFamily, SumsSaturatePerChannelAndLeaveTheFourthByte) {
    fill_sprite_pattern();
    for (const SpriteOperation& op : kOperations) {
        clear_frame_and_depth();
        fill_pixels(g_frame.pixels, pixel_word(10, 100, 250, 0x33));
        op.add(0, 0, 0.0f);
        op.add(0, 0, 0.0f);
        // Sprite pixel (5, 3) is (5, 67, 200); added twice onto (10, 100, 250).
        const int sprite[3] = {5, 67, 200};
        const int start[3] = {10, 100, 250};
        const int from[3] = {op.blue_from, op.green_from, op.red_from};
        for (int ch = 0; ch < 3; ++ch) {
            const int sum = start[ch] + 2 * sprite[from[ch]];
            EXPECT_EQ(frame_at(3, 5, ch), sum > 255 ? 255 : sum) << op.name << " channel " << ch;
        }
        EXPECT_EQ(frame_at(3, 5, 3), 0x33);
    }
}

// A sprite of one lit pixel at its corner, so each vertex marks one frame
// pixel: the sprite's top-left corner.
class PointSprites : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_sprite, 0, sizeof g_sprite);
        g_sprite[0] = pixel_word(10, 20, 30);
        clear_frame_and_depth(0);
        g_view_dist = 80.0f;
    }
    static int lit_pixels() {
        int n = 0;
        for (int i = 0; i < kFramePixels; ++i) n += (g_frame.pixels[i] & 0xFFFFFFu) != 0;
        return n;
    }
};

TEST_F(PointSprites, VertexIndexModThreeChoosesTheChannelMapping) {
    g_verts_out[0] = {0.0f, 0.0f, 0.0f};    // rgb, corner (128, 68)
    g_verts_out[1] = {40.0f, 0.0f, 0.0f};   // bgr, corner (168, 68)
    g_verts_out[2] = {-40.0f, 0.0f, 0.0f};  // grb, corner (88, 68)
    g_verts_out[3] = {0.0f, 40.0f, 0.0f};   // rgb again, corner (128, 108)
    g_mesh_vertex_count = 4;
    draw_point_sprites();
    EXPECT_EQ(g_frame.pixels[68 * 320 + 128], pixel_word(30, 20, 10));
    EXPECT_EQ(g_frame.pixels[68 * 320 + 168], pixel_word(10, 20, 30));
    EXPECT_EQ(g_frame.pixels[68 * 320 + 88], pixel_word(20, 30, 10));
    EXPECT_EQ(g_frame.pixels[108 * 320 + 128], pixel_word(30, 20, 10));
    EXPECT_EQ(lit_pixels(), 4);
}

TEST_F(PointSprites, SkipsPointsAtOrBehindTheNearPlaneAndMagnifiesJustInFront) {
    g_verts_out[0] = {1.0f, 0.0f, -79.0f};      // z = 1 - D exactly: would land at column 208
    g_verts_out[1] = {0.0f, 0.0f, -500.0f};     // behind the eye
    g_verts_out[2] = {0.5f, 0.25f, -78.75f};    // D + z = 1.25: offsets times 64
    g_mesh_vertex_count = 3;
    draw_point_sprites();
    EXPECT_EQ(g_frame.pixels[68 * 320 + 208], 0u);
    EXPECT_EQ(g_frame.pixels[(68 + 16) * 320 + 128 + 32], pixel_word(20, 30, 10));
    EXPECT_EQ(lit_pixels(), 1);
}

TEST_F(PointSprites, PassesTheReciprocalDepthToTheDepthTest) {
    // A point at z = 0 has depth 1/80: drawn where the buffer holds exactly
    // that, suppressed where it holds anything nearer.
    g_verts_out[0] = {0.0f, 0.0f, 0.0f};
    g_verts_out[1] = {40.0f, 0.0f, 0.0f};
    g_mesh_vertex_count = 2;
    g_zbuffer[68 * 320 + 128] = 1.0f / 80.0f;
    g_zbuffer[68 * 320 + 168] = 1.0f / 79.0f;
    draw_point_sprites();
    EXPECT_NE(g_frame.pixels[68 * 320 + 128], 0u);
    EXPECT_EQ(g_frame.pixels[68 * 320 + 168], 0u);
}

}  // namespace
