// Thousands of triangles with random, huge, infinite and undefined corners
// through the three rasterizers. Built with the asan preset, AddressSanitizer's
// guards around every global buffer catch a write outside it and UBSan any
// conversion or overflow without a defined result. Here, in every build, the
// textures sit between guard texels that no pixel or cell may show, the
// frame's fourth bytes and each rasterizer's never-drawn row and column must
// stay as they were.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/engine/raster_fixture.h"
#include "engine/raster_internal.h"

namespace raster_test {
namespace {

// xorshift64*: the same triangles on every run.
class Random {
public:
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    int below(int n) {
        return static_cast<int>(next() % static_cast<std::uint64_t>(n));
    }
    float uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() >> 40) / static_cast<float>(1 << 24);
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An ordinary value in -ordinary..ordinary, or with wild_percent per cent one
// of those that break naive conversions.
float any_value(Random& rng, float ordinary, int wild_percent = 50) {
    if (rng.below(100) >= wild_percent) return rng.uniform(-ordinary, ordinary);
    const float sign = rng.below(2) ? 1.0f : -1.0f;
    switch (rng.below(8)) {
        case 0:
            return kNaN;
        case 1:
            return sign * kInf;
        case 2:
            return sign * std::numeric_limits<float>::max();
        case 3:
            return sign * rng.uniform(1e6f, 1e12f);
        case 4:
            return sign * 2147483648.0f;
        case 5:
            return sign * 2147483520.0f;
        case 6:
            return sign * std::numeric_limits<float>::denorm_min();
        default:
            return rng.uniform(-3.0f, 3.0f);
    }
}

// Whole triangles are ordinary, a little wild or all wild.
void random_triangle(Random& rng) {
    static const int kWildPercents[] = {0, 0, 3, 10, 30, 100};
    const int wild = kWildPercents[rng.below(6)];
    static const float kViewDists[] = {200.0f, 80.0f, 256.0f, 1.0f, 0.25f};
    g_view_dist = kViewDists[rng.below(5)];
    const float near = 1.0f - g_view_dist;
    for (TriVertex& corner : g_tri) {
        corner.x = any_value(rng, 300.0f, wild);
        corner.y = any_value(rng, 300.0f, wild);
        // Often exactly on the near plane, or just behind it.
        const int z_kind = rng.below(8);
        corner.z = z_kind == 0   ? near
                   : z_kind == 1 ? std::nextafter(near, -kInf)
                                 : any_value(rng, 400.0f, wild);
        corner.u = any_value(rng, 600.0f, wild);
        corner.v = any_value(rng, 600.0f, wild);
    }
}

constexpr int kGuard = 4096;
constexpr std::uint32_t kGuardTexel = 0x00ABCDEFu;
constexpr std::uint8_t kGuardByte = 0xEE;

// width x height texels between kGuard guard texels on either side.
template <typename T>
std::vector<T> guarded(int width, int height, T guard, T (*texel)(int)) {
    std::vector<T> buffer(static_cast<std::size_t>(2 * kGuard + width * height), guard);
    for (int i = 0; i < width * height; ++i) buffer[kGuard + i] = texel(i);
    return buffer;
}

std::uint32_t colour_texel(int i) {
    return static_cast<std::uint32_t>(i) * 2654435761u & 0x7F7F7Fu;  // never the guard
}
std::uint8_t grey_texel(int i) {
    return static_cast<std::uint8_t>(i * 7 % 16);
}

void expect_frame_intact() {
    for (int p = 0; p < kFramePixels; ++p) {
        ASSERT_EQ(g_frame.pixels[p] & 0xFF000000u, kFourthByte) << "pixel " << p;
        ASSERT_NE(g_frame.pixels[p] & 0xFFFFFFu, kGuardTexel) << "guard texel read at " << p;
    }
}

constexpr int kTriangles = 20000;
constexpr int kBatch = 500;  // triangles between checks, with fresh depth buffers

TEST(RandomTriangles, TexturedStayInsideFrameAndTexture) {
    Random rng;
    const auto big = guarded<std::uint32_t>(256, 256, kGuardTexel, colour_texel);
    const auto small = guarded<std::uint32_t>(16, 4, kGuardTexel, colour_texel);
    clear_buffers();
    long pixels = 0;
    for (int i = 0; i < kTriangles; ++i) {
        random_triangle(rng);
        if (rng.below(4) == 0)
            draw_textured_triangle(small.data() + kGuard, 16, 4);
        else
            draw_textured_triangle(big.data() + kGuard, 256, 256);
        if ((i + 1) % kBatch == 0) {
            expect_frame_intact();
            if (HasFatalFailure()) return;
            pixels += covered_count(kTextured);
            clear_buffers();
        }
    }
    EXPECT_GT(pixels, kTriangles / kBatch * 32000) << "the random triangles must draw something";
}

TEST(RandomTriangles, FlatStayInsideTheirRowsAndColumns) {
    Random rng;
    clear_buffers();
    int drawn = 0;
    for (int i = 0; i < kTriangles; ++i) {
        random_triangle(rng);
        if (rng.below(8) == 0) g_face_shade = any_value(rng, 1.0f, 50);
        const int colour = static_cast<int>(rng.next() >> 33) - (1 << 30);
        draw_flat_triangle(colour, colour >> 8, -colour, rng.below(2));
        if ((i + 1) % kBatch == 0) {
            expect_frame_intact();
            for (int c = 0; c < 320; ++c) ASSERT_EQ(g_zbuffer[c], 0.0f) << "row 0, column " << c;
            for (int r = 0; r < 200; ++r) ASSERT_EQ(g_zbuffer[r * 320 + 319], 0.0f) << "row " << r;
            drawn += covered_count(kFlat) > 20000;
            clear_buffers();
        }
    }
    EXPECT_GT(drawn, kTriangles / kBatch / 2) << "the random triangles must draw something";
}

TEST(RandomTriangles, CellsStayInsideGridAndTexture) {
    Random rng;
    const auto env = guarded<std::uint8_t>(64, 64, kGuardByte, grey_texel);
    const auto odd = guarded<std::uint8_t>(5, 3, kGuardByte, grey_texel);
    clear_buffers();
    int drawn = 0;
    for (int i = 0; i < kTriangles; ++i) {
        random_triangle(rng);
        if (rng.below(4) == 0)
            draw_cell_triangle(odd.data() + kGuard, 5, 3);
        else
            draw_cell_triangle(env.data() + kGuard, 64, 64);
        if ((i + 1) % kBatch == 0) {
            for (int c = 0; c < kCellCount; ++c) ASSERT_LT(g_cell_shade[c], 16) << "cell " << c;
            for (int r = 0; r < kCellRows; ++r) {
                ASSERT_EQ(g_cell_depth[r * 80 + 79], 0.0f) << "row " << r;
                ASSERT_EQ(g_cell_shade[r * 80 + 79], 0) << "row " << r;
            }
            drawn += covered_count(kCells) > 1000;
            clear_buffers();
        }
    }
    EXPECT_GT(drawn, kTriangles / kBatch / 2);
}

TEST(RandomTriangles, MeshCellsWithUndefinedNormals) {
    Random rng;
    clear_buffers();
    std::vector<float> normal_xy(2 * kMeshCapacity);
    std::vector<MeshFace> faces(kMeshCapacity);
    for (int i = 0; i < kMeshCapacity; ++i) {
        g_verts_out[i] = {any_value(rng, 60.0f, 5), any_value(rng, 40.0f, 5),
                          any_value(rng, 100.0f, 5)};
        normal_xy[2 * i] = any_value(rng, 1.0f, 10);
        normal_xy[2 * i + 1] = any_value(rng, 1.0f, 10);
        faces[i] = {rng.below(kMeshCapacity), rng.below(kMeshCapacity), rng.below(kMeshCapacity)};
    }
    g_view_dist = 200.0f;
    draw_mesh_cells(faces.data(), kMeshCapacity, normal_xy.data(), false);
    draw_mesh_cells(faces.data(), kMeshCapacity, normal_xy.data(), true);
    for (int c = 0; c < kCellCount; ++c) ASSERT_LT(g_cell_shade[c], 16) << "cell " << c;
    EXPECT_GT(covered_count(kCells), 0);
}

}  // namespace
}  // namespace raster_test
