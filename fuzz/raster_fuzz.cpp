// The three rasterizers on triangles whose corners come from the input: NaN,
// infinities and values far beyond the int range as often as ordinary ones.
// Input: one byte choosing the rasterizer (A, B, C, or C through
// draw_mesh_cells), a few bytes of set-up (texture size, colours), then
// triangles until the bytes run out (at most kMostTriangles), each drawn over
// the ones before it.
//
// Textures sit between poisoned guard zones, so any texel read outside one is
// reported; the frame's fourth bytes, rasterizer B's row 0 and column 319 and
// rasterizer C's column 79 are canaries checked after the last triangle, and
// rasterizer C's cells may only hold texel values.

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "fuzz/fuzz_support.h"
#include "image/image.h"
#include "engine/raster_internal.h"

namespace {

constexpr int kMostTriangles = 64;
constexpr int kMostMeshFaces = 64;
constexpr std::uint32_t kFrameFill = 0xE1000000u | 0x00D2C3B4u;
constexpr std::uint8_t kTexelLevels = 16;  // cell texels are 0..15, as in the environment map
constexpr float kViewDists[] = {200.0f, 80.0f, 256.0f, 1.0f, 0.25f, 100.0f, 160.0f, 512.0f};

enum class Rasterizer { textured, flat, cells, mesh_cells };

// One corner; z is sometimes exactly on the near plane or just behind it,
// where the clip has to cut.
TriVertex take_corner(fuzz::Input& in) {
    TriVertex corner{};
    corner.x = in.wild_float(400.0f);
    corner.y = in.wild_float(400.0f);
    const float near = 1.0f - g_view_dist;
    const std::uint8_t z_kind = in.u8();
    corner.z = z_kind < 16   ? near
               : z_kind < 32 ? std::nextafter(near, -1e30f)
                             : in.wild_float(600.0f);
    corner.u = in.wild_float(800.0f);
    corner.v = in.wild_float(800.0f);
    return corner;
}

void take_triangle(fuzz::Input& in) {
    g_view_dist = kViewDists[in.u8() % 8];
    for (TriVertex& corner : g_tri) corner = take_corner(in);
}

void clear_targets() {
    std::fill_n(g_frame.pixels, kFramePixels, kFrameFill);
    std::fill_n(g_zbuffer, kZbufferSize, 0.0f);
    std::fill_n(g_cell_depth, kCellCount, 0.0f);
    std::fill_n(g_cell_shade, kCellCount, std::uint8_t{0});
    std::fill_n(g_verts_out, kMeshCapacity, Vec3{0.0f, 0.0f, 0.0f});
}

void check_frame_fourth_bytes() {
    for (const std::uint32_t pixel : g_frame.pixels)
        fuzz::check((pixel & 0xFF000000u) == (kFrameFill & 0xFF000000u),
                    "a frame pixel's fourth byte was written");
}

void check_flat_edges() {
    for (int c = 0; c < kFrameWidth; ++c)
        fuzz::check(g_frame.pixels[c] == kFrameFill && g_zbuffer[c] == 0.0f, "row 0 was drawn");
    for (int r = 0; r < kFrameHeight; ++r) {
        const int i = r * kFrameWidth + kFrameWidth - 1;
        fuzz::check(g_frame.pixels[i] == kFrameFill && g_zbuffer[i] == 0.0f, "column 319 was drawn");
    }
}

void check_cells() {
    for (int i = 0; i < kCellCount; ++i) {
        fuzz::check(g_cell_shade[i] < kTexelLevels, "a cell holds no texel value");
        if (i % kCellColumns == kCellColumns - 1)
            fuzz::check(g_cell_depth[i] == 0.0f && g_cell_shade[i] == 0, "column 79 was written");
    }
}

void fuzz_textured(fuzz::Input& in) {
    // Powers of two from 1 to 256 on either side.
    const int width = 1 << (in.u8() % 9), height = 1 << (in.u8() % 9);
    fuzz::Guarded<std::uint32_t> texels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    for (int t = 0; t < kMostTriangles && in.remaining() > 0; ++t) {
        take_triangle(in);
        draw_textured_triangle(texels.data(), width, height);
    }
    check_frame_fourth_bytes();
}

void fuzz_flat(fuzz::Input& in) {
    for (int t = 0; t < kMostTriangles && in.remaining() > 0; ++t) {
        const int blue = in.i32(), green = in.i32(), red = in.i32();
        const std::uint8_t shade = in.u8();
        // Now and then a kept shade that is itself out of range.
        if (shade & 2) g_face_shade = in.wild_float(2.0f);
        take_triangle(in);
        draw_flat_triangle(blue, green, red, shade & 1);
    }
    check_frame_fourth_bytes();
    check_flat_edges();
}

void fuzz_cells(fuzz::Input& in) {
    // Any size from 1 x 1 up, odd ones included: the texels clamp.
    const int width = 1 + in.u8() % 80, height = 1 + in.u8() % 80;
    fuzz::Guarded<std::uint8_t> texels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint8_t>(i * 7 % kTexelLevels);
    for (int t = 0; t < kMostTriangles && in.remaining() > 0; ++t) {
        take_triangle(in);
        draw_cell_triangle(texels.data(), width, height);
    }
    check_cells();
}

// A mesh of up to kMostMeshFaces faces over the first vertices of
// g_verts_out, its normals as wild as its corners.
void fuzz_mesh_cells(fuzz::Input& in) {
    g_view_dist = kViewDists[in.u8() % 8];
    const bool reversed = in.u8() & 1;
    const int vertex_count = 3 + in.u8() % 64;
    fuzz::Guarded<float> normal_xy(2 * kMeshCapacity);
    for (int i = 0; i < vertex_count; ++i) {
        const TriVertex corner = take_corner(in);
        g_verts_out[i] = {corner.x, corner.y, corner.z};
        normal_xy[2 * i] = in.wild_float(1.0f);
        normal_xy[2 * i + 1] = in.wild_float(1.0f);
    }
    const int face_count = std::min<int>(kMostMeshFaces, static_cast<int>(in.remaining() / 3));
    fuzz::Guarded<MeshFace> faces(static_cast<std::size_t>(face_count));
    auto index = [&] { return in.u8() % vertex_count; };
    for (int j = 0; j < face_count; ++j) faces[j] = {index(), index(), index()};
    draw_mesh_cells(faces.data(), face_count, normal_xy.data(), reversed);
    check_cells();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    clear_targets();
    switch (static_cast<Rasterizer>(in.u8() % 4)) {
    case Rasterizer::textured:
        fuzz_textured(in);
        break;
    case Rasterizer::flat:
        fuzz_flat(in);
        break;
    case Rasterizer::cells:
        fuzz_cells(in);
        break;
    case Rasterizer::mesh_cells:
        fuzz_mesh_cells(in);
        break;
    }
    return 0;
}
