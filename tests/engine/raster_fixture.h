// What the rasterizer tests share: triangles placed by their screen (or grid)
// positions, cleared buffers, textures whose texels tell where they were read,
// and the three rasterizers behind one small descriptor for the rules they
// have in common.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/raster_internal.h"
#include "image/image.h"

namespace raster_test {

// With D = 256 and z = 0 the projection is x + centre exactly, so a corner
// placed at a screen position lands there (to the float's last bit at most).
constexpr float kD = 256.0f;
constexpr std::uint32_t kFourthByte = 0x5A000000u;

// Texel (c, r) of the 256 x 256 texture: red 0x80, green r, blue c, and a
// fourth byte that must never reach the frame.
constexpr std::uint32_t texel_at(int c, int r) {
    return 0xFF800000u | static_cast<std::uint32_t>(r) << 8 | static_cast<std::uint32_t>(c);
}

inline std::vector<std::uint32_t>& texture() {
    static std::vector<std::uint32_t> t = [] {
        std::vector<std::uint32_t> pixels(256 * 256);
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) pixels[r * 256 + c] = texel_at(c, r);
        return pixels;
    }();
    return t;
}

// 64 x 64 byte textures for the cell grid: one holds each texel's column, the
// other its row.
inline const std::uint8_t* cell_columns() {
    static std::vector<std::uint8_t> t = [] {
        std::vector<std::uint8_t> bytes(64 * 64);
        for (int i = 0; i < 64 * 64; ++i) bytes[i] = static_cast<std::uint8_t>(i % 64);
        return bytes;
    }();
    return t.data();
}
inline const std::uint8_t* cell_rows() {
    static std::vector<std::uint8_t> t = [] {
        std::vector<std::uint8_t> bytes(64 * 64);
        for (int i = 0; i < 64 * 64; ++i) bytes[i] = static_cast<std::uint8_t>(i / 64);
        return bytes;
    }();
    return t.data();
}

struct Corner {
    float x, y;  // screen column and row (grid column and row for the cells)
    float u = 0, v = 0;
    float z = 0;
};

// The three rasterizers as the shared rules see them.
struct Target {
    const char* name;
    float centre_x, centre_y;  // where camera (0, 0) lands
    int columns, rows;
    void (*draw)();
    bool (*covered)(int row, int column);
};

inline void draw_a() {
    draw_textured_triangle(texture().data(), 256, 256);
}
inline void draw_b() {
    draw_flat_triangle(58, 128, 54, 1);
}
inline void draw_c() {
    draw_cell_triangle(cell_columns(), 64, 64);
}
inline bool covered_pixel(int row, int column) {
    return g_zbuffer[row * 320 + column] != 0.0f;
}
inline bool covered_cell(int row, int column) {
    return g_cell_depth[row * kCellColumns + column] != 0.0f;
}

inline const Target kTextured = {"textured", 160, 100, 320, 200, draw_a, covered_pixel};
inline const Target kFlat = {"flat", 160, 100, 320, 200, draw_b, covered_pixel};
inline const Target kCells = {"cells", 39, 25, 80, 50, draw_c, covered_cell};

inline void clear_buffers() {
    for (std::uint32_t& p : g_frame.pixels) p = kFourthByte;
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    std::memset(g_cell_depth, 0, sizeof g_cell_depth);
    std::memset(g_cell_shade, 0, sizeof g_cell_shade);
    g_view_dist = kD;
}

inline float signed_area(const Corner& a, const Corner& b, const Corner& c) {
    return (a.x - b.x) * (a.y - c.y) - (a.y - b.y) * (a.x - c.x);
}

// Writes the corners into g_tri as camera points for the target's centre.
inline void put(const Target& t, const Corner& a, const Corner& b, const Corner& c) {
    const Corner corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const Corner& p = corners[k];
        // At z = 0 the camera offset is the screen offset; elsewhere scale it
        // so that the corner still projects to (x, y).
        const float scale = (kD + p.z) / kD;
        g_tri[k] = {(p.x - t.centre_x) * scale, (p.y - t.centre_y) * scale, p.z, p.u, p.v};
    }
}
// The same corners in the winding that faces the viewer (clockwise on screen).
inline void put_facing(const Target& t, const Corner& a, const Corner& b, const Corner& c) {
    if (signed_area(a, b, c) < 0)
        put(t, a, c, b);
    else
        put(t, a, b, c);
}

// A triangle whose row `row` runs from the long edge's point at long_x to the
// short edges' meeting point (the middle corner) at short_x: the long edge is
// vertical, the middle corner lies on the row itself.
inline void put_row_triangle(const Target& t, int row, Corner long_end, Corner short_end) {
    const auto r = static_cast<float>(row);
    Corner top = long_end, bottom = long_end;
    top.y = r - 5.5f;
    bottom.y = r + 14.5f;
    short_end.y = r;
    put_facing(t, top, short_end, bottom);
}

inline std::vector<int> covered_columns(const Target& t, int row) {
    std::vector<int> columns;
    for (int c = 0; c < t.columns; ++c)
        if (t.covered(row, c)) columns.push_back(c);
    return columns;
}

inline std::vector<int> covered_rows(const Target& t) {
    std::vector<int> rows;
    for (int r = 0; r < t.rows; ++r)
        if (!covered_columns(t, r).empty()) rows.push_back(r);
    return rows;
}

inline int covered_count(const Target& t) {
    int n = 0;
    for (int r = 0; r < t.rows; ++r) n += static_cast<int>(covered_columns(t, r).size());
    return n;
}

// first..last, empty when last < first.
inline std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

inline std::uint32_t frame_pixel(int row, int column) {
    return g_frame.pixels[row * 320 + column];
}

class Raster : public ::testing::Test {
protected:
    void SetUp() override {
        clear_buffers();
    }
};

}  // namespace raster_test
