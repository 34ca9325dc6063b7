// draw_mesh_textured: which corner goes to which slot (seen through the
// rasterizer's culling of counter-clockwise triangles) and the texel each
// vertex's normal addresses.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"
#include "image/image.h"
#include "tests/scenes/frame_probe.h"

namespace {

constexpr std::uint32_t kUntouched = 0x11000000u;

// Texel (u, v) = blue u, green v, red 7: a frame pixel names the texel it shows.
void fill_coordinate_texture() {
    for (int v = 0; v < kTextureSide; ++v)
        for (int u = 0; u < kTextureSide; ++u) g_texture[v * kTextureSide + u] = pixel_word(u, v, 7);
}

class TexturedMesh : public ::testing::Test {
protected:
    void SetUp() override {
        fill_coordinate_texture();
        fill_pixels(g_frame.pixels, kUntouched);
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        g_view_dist = 80.0f;
        // At z = 0 a camera point lands at column 160 + x, row 100 + y.
        g_verts_out[0] = {-60.0f, -50.0f, 0.0f};  // screen (100, 50)
        g_verts_out[1] = {40.0f, -50.0f, 0.0f};   // screen (200, 50)
        g_verts_out[2] = {-60.0f, 50.0f, 0.0f};   // screen (100, 150)
        // Normals (-1, -1), (0, -1), (-1, 0): at scale s the texels (0, 0),
        // (s, 0), (0, s) sit on the three corners.
        const float normals[] = {-1.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f};
        std::memcpy(normal_xy, normals, sizeof normals);
    }
    float normal_xy[6] = {};
};

int drawn_pixels() {
    int drawn = 0;
    for (int i = 0; i < kFramePixels; ++i) drawn += g_frame.pixels[i] != kUntouched;
    return drawn;
}

struct WindingCase {
    MeshFace face;
    bool reversed;
    bool drawn;  // the slots run clockwise on the screen
};

TEST_F(TexturedMesh, ReversedSendsCornersCBAToTheSlots) {
    const WindingCase cases[] = {
        {{0, 1, 2}, false, true},
        {{0, 1, 2}, true, false},
        {{0, 2, 1}, false, false},
        {{0, 2, 1}, true, true},
        {{1, 2, 0}, false, true},   // the same turn from another corner
        {{2, 1, 0}, true, true},
    };
    for (const WindingCase& c : cases) {
        SetUp();
        draw_mesh_textured(&c.face, 1, normal_xy, 100.0f, c.reversed);
        const int drawn = drawn_pixels();
        if (c.drawn)
            EXPECT_GT(drawn, 4000) << c.face.a << c.face.b << c.face.c << " reversed " << c.reversed;
        else
            EXPECT_EQ(drawn, 0) << c.face.a << c.face.b << c.face.c << " reversed " << c.reversed;
    }
}

TEST_F(TexturedMesh, EachVertexAddressesTexelsOfItsOwnNormalTimesScale) {
    // A drawn pixel (x, y) shows texel (x - 100, y - 50) * scale / 100: the
    // triangle is flat at z = 0, so the mapping is affine.
    const struct {
        MeshFace face;
        bool reversed;
        float scale;
    } cases[] = {{{0, 1, 2}, false, 100.0f}, {{0, 2, 1}, true, 100.0f}, {{1, 2, 0}, false, 120.0f},
                 {{2, 0, 1}, false, 127.0f}};
    const struct {
        int x, y;
    } probes[] = {{102, 52}, {150, 60}, {190, 55}, {105, 140}, {140, 90}};
    for (const auto& c : cases) {
        SetUp();
        draw_mesh_textured(&c.face, 1, normal_xy, c.scale, c.reversed);
        for (const auto [x, y] : probes) {
            const double texels_per_pixel = c.scale / 100.0;
            const double want_u = (x - 100) * texels_per_pixel;
            const double want_v = (y - 50) * texels_per_pixel;
            // Within a pixel and a half of where the exact mapping lands.
            const double tolerance = 1.5 * texels_per_pixel + 0.5;
            EXPECT_NEAR(frame_at(x, y, 0), want_u, tolerance) << "u at (" << x << ", " << y << ") scale " << c.scale;
            EXPECT_NEAR(frame_at(x, y, 1), want_v, tolerance) << "v at (" << x << ", " << y << ") scale " << c.scale;
            EXPECT_EQ(frame_at(x, y, 2), 7);
            EXPECT_EQ(frame_at(x, y, 3), 0x11) << "the fourth byte stays";
        }
    }
}

TEST_F(TexturedMesh, DrawsOnlyTheFirstFaceCountFaces) {
    const MeshFace faces[] = {{0, 2, 1}, {0, 1, 2}};  // the second would be drawn
    draw_mesh_textured(faces, 1, normal_xy, 100.0f, false);
    EXPECT_EQ(drawn_pixels(), 0);
    draw_mesh_textured(faces, 2, normal_xy, 100.0f, false);
    EXPECT_GT(drawn_pixels(), 4000);
}

}  // namespace
