// Per-vertex normals: the one-pass sum against the definition that scans every
// face for every vertex, and the cases the definition leaves open.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/engine.h"

namespace {

// The definition, face by face for each vertex, with the choices made for
// vertices that no face names or whose mean has no length.
std::vector<float> normals_by_definition(const Vec3* v, const MeshFace* f, int face_count,
                                         int vertex_count) {
    std::vector<Vec3> face_normal(static_cast<std::size_t>(face_count));
    for (int j = 0; j < face_count; ++j) {
        const Vec3 &A = v[f[j].a], &B = v[f[j].b], &C = v[f[j].c];
        face_normal[j] = {(A.y - B.y) * (A.z - C.z) - (A.z - B.z) * (A.y - C.y),
                          (A.z - B.z) * (A.x - C.x) - (A.x - B.x) * (A.z - C.z),
                          (A.x - B.x) * (A.y - C.y) - (A.y - B.y) * (A.x - C.x)};
    }
    std::vector<float> xy(2 * static_cast<std::size_t>(vertex_count), 0.0f);
    for (int i = 0; i < vertex_count; ++i) {
        Vec3 sum = {0, 0, 0};
        int count = 0;
        for (int j = 0; j < face_count; ++j)
            if (f[j].a == i || f[j].b == i || f[j].c == i) {
                sum = {sum.x + face_normal[j].x, sum.y + face_normal[j].y,
                       sum.z + face_normal[j].z};
                ++count;
            }
        if (count == 0) continue;
        const float n = static_cast<float>(count);
        const Vec3 mean = {sum.x / n, sum.y / n, sum.z / n};
        const float length = static_cast<float>(
            std::sqrt(static_cast<double>(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z)));
        if (length == 0.0f) continue;
        xy[2 * i] = mean.x / length;
        xy[2 * i + 1] = mean.y / length;
    }
    return xy;
}

void expect_bit_identical(const std::vector<float>& expected, int vertex_count) {
    for (int k = 0; k < 2 * vertex_count; ++k)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(g_normal_xy[k]),
                  std::bit_cast<std::uint32_t>(expected[k]))
            << "value " << k << ": " << g_normal_xy[k] << " against " << expected[k];
}

// A small deterministic generator, so that the mesh below is the same on every run.
std::uint32_t next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}
float coordinate(std::uint32_t& state) {
    return static_cast<float>(next(state)) / 65536.0f - 128.0f;
}

TEST(Normals, OnePassSumsMatchTheDefinitionToTheBit) {
    // Many faces per vertex in scrambled order, so that the order of the sums shows.
    constexpr int kVertices = 60, kFaces = 900;
    static Vec3 vertices[kVertices];
    static MeshFace faces[kFaces];
    std::uint32_t state = 7;
    for (Vec3& v : vertices) v = {coordinate(state), coordinate(state), coordinate(state)};
    auto index = [&] { return static_cast<int>(next(state) % kVertices); };
    for (MeshFace& f : faces) f = {index(), index(), index()};
    compute_normal_xy(vertices, faces, kFaces, kVertices);
    expect_bit_identical(normals_by_definition(vertices, faces, kFaces, kVertices), kVertices);
}

TEST(Normals, AFaceNamingAVertexTwiceCountsOnceForIt) {
    // Vertex 0 is in a proper face and in one that names it twice (no area).
    // Its mean is the proper face's normal over 2, not over 3; these values
    // make the two differ in the last bit once normalised.
    const Vec3 vertices[4] = {
        {6.54f, 8.32f, 1.56f}, {6.03f, 8.87f, 2.36f}, {3.5f, 0.46f, 0.68f}, {1, 1, 1}};
    const MeshFace faces[2] = {{0, 1, 2}, {0, 3, 0}};
    compute_normal_xy(vertices, faces, 2, 4);
    expect_bit_identical(normals_by_definition(vertices, faces, 2, 4), 4);
    EXPECT_EQ(g_normal_xy[0], 0.673543453f);
    EXPECT_EQ(g_normal_xy[1], -0.334311545f);
}

TEST(Normals, VerticesWithoutANormalGetZero) {
    // Vertex 3 is in no face; vertices 4 to 6 only in a face whose corners lie on a line.
    const Vec3 vertices[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5},
                              {0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    const MeshFace faces[2] = {{0, 1, 2}, {4, 5, 6}};
    for (float& v : g_normal_xy) v = 99.0f;
    compute_normal_xy(vertices, faces, 2, 7);
    for (int i : {3, 4, 5, 6}) {
        EXPECT_EQ(g_normal_xy[2 * i], 0.0f) << "vertex " << i;
        EXPECT_EQ(g_normal_xy[2 * i + 1], 0.0f) << "vertex " << i;
    }
    // The proper face's normal is +z: x and y of zero.
    EXPECT_EQ(g_normal_xy[0], 0.0f);
    EXPECT_FALSE(std::isnan(g_normal_xy[1]));
}

TEST(Normals, FacesNamingMissingVerticesAreNotCounted) {
    // The loader drops such faces; faces built by hand may still hold them.
    const Vec3 vertices[3] = {{0, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    const MeshFace faces[3] = {{0, 1, 2}, {0, 1, 5000}, {-1, 1, 2}};
    compute_normal_xy(vertices, faces, 3, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_normal_xy[2 * i], 1.0f) << "vertex " << i;  // (A-B)x(A-C) = (6, 0, 0)
        EXPECT_EQ(g_normal_xy[2 * i + 1], 0.0f);
    }
}

}  // namespace
