// The 3D Studio loader on small files built here: what it reads, and what it
// refuses to read past.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "engine/engine.h"

namespace {

// A file under construction: chunks appended into one main chunk whose length
// is patched by finish().
struct File {
    // The first six bytes are the main chunk's header; the length in bytes 2 to 5 stays zero until
    // finish() fills it in.
    std::vector<std::uint8_t> bytes;

    File() { header(0x4D4D, 0); }

    void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    // Low byte first, whatever the host's byte order: 0x4110 goes in as 10 41. u32 builds on this,
    // so all multi-byte values share that order.
    void u16(unsigned v) { u8(v & 0xFF), u8(v >> 8 & 0xFF); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // The length counts these six header bytes as well as the body, so callers pass 6 plus the
    // body's size.
    void header(unsigned id, std::uint32_t length) { u16(id), u32(length); }

    // A chunk whose body is `size` bytes of `fill`.
    void other_chunk(unsigned id, int size, std::uint8_t fill = 0) {
        header(id, static_cast<std::uint32_t>(6 + size));
        bytes.insert(bytes.end(), static_cast<std::size_t>(size), fill);
    }
    // stored_count is written as given, while the chunk length follows the points really appended:
    // 6 for the header, 2 for the count and 12 a point. A test can thus make the count claim more
    // than is there.
    void vertex_list(const std::vector<Vec3>& points, unsigned stored_count) {
        header(0x4110, static_cast<std::uint32_t>(8 + 12 * points.size()));
        u16(stored_count);
        for (const Vec3& p : points) f32(p.x), f32(p.y), f32(p.z);
    }
    void vertex_list(const std::vector<Vec3>& points) {
        vertex_list(points, static_cast<unsigned>(points.size()));
    }
    // A record is four 16-bit words, three indices and one more that is no index, hence 8 bytes a
    // face. As with the vertices, the stored count may differ from the real one.
    void face_list(const std::vector<MeshFace>& faces, unsigned stored_count) {
        header(0x4120, static_cast<std::uint32_t>(8 + 8 * faces.size()));
        u16(stored_count);
        for (const MeshFace& f : faces)
            u16(static_cast<unsigned>(f.a)), u16(static_cast<unsigned>(f.b)),
                u16(static_cast<unsigned>(f.c)), u16(0x0007);
    }
    void face_list(const std::vector<MeshFace>& faces) {
        face_list(faces, static_cast<unsigned>(faces.size()));
    }
    // Call it after the last append: the length is taken from the current size, and a later append
    // may move the bytes and leave the returned pointer dangling. load_mesh is given no size, so
    // this length is all that tells it where the file ends.
    const std::uint8_t* finish() {
        const auto n = static_cast<std::uint32_t>(bytes.size());
        for (int k = 0; k < 4; ++k) bytes[2 + k] = static_cast<std::uint8_t>(n >> 8 * k);
        return bytes.data();
    }
};

// Destination buffers with one guard entry past the 1000 the loader may fill.
class Loader : public ::testing::Test {
protected:
    static constexpr float kGuard = -12345.0f;
    Vec3 vertices[kMeshCapacity + 1];
    MeshFace faces[kMeshCapacity + 1];

    void SetUp() override {
        for (Vec3& v : vertices) v = {kGuard, kGuard, kGuard};
        // An index read as an unsigned 16-bit word lies in 0..65535, so -7 can't come from a file.
        for (MeshFace& f : faces) f = {-7, -7, -7};
    }
    bool vertex_untouched(int i) const { return vertices[i].x == kGuard; }
    bool face_untouched(int j) const { return faces[j].a == -7; }
};

// The second y must stay 10.0f, since FaceSearchStartsPastTheVertexRecords needs its bytes.
// Doubling these values is exact in float, so the scaled results can be compared with EXPECT_EQ.
const std::vector<Vec3> kTriangle = {
    {1.5f, -2.0f, 3.25f}, {0.0f, 10.0f, -0.5f}, {7.0f, 8.0f, 9.0f}};

TEST_F(Loader, ReadsScaledVerticesAndFacesFromUnalignedRecords) {
    File file;
    file.other_chunk(0x0002, 4);
    // The offsets run 6 + 10 + 7 = 23 for the vertex list's header and 31 for its first float. The
    // face records start at 129, so their words are unaligned too.
    file.other_chunk(0x3D3E, 1);  // puts the vertex floats off 4-byte alignment
    file.vertex_list(kTriangle);
    file.other_chunk(0x4160, 48);
    file.face_list({{0, 1, 2}, {2, 1, 0}});
    load_mesh(file.finish(), vertices, faces, 2.0f);

    ASSERT_EQ(g_mesh_vertex_count, 3);
    ASSERT_EQ(g_mesh_face_count, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vertices[i].x, kTriangle[i].x * 2.0f);
        EXPECT_EQ(vertices[i].y, kTriangle[i].y * 2.0f);
        EXPECT_EQ(vertices[i].z, kTriangle[i].z * 2.0f);
    }
    EXPECT_TRUE(vertex_untouched(3));
    EXPECT_EQ(faces[0].a, 0);
    EXPECT_EQ(faces[0].c, 2);
    EXPECT_EQ(faces[1].a, 2);
    EXPECT_EQ(faces[1].c, 0);
    EXPECT_TRUE(face_untouched(2));
}

TEST_F(Loader, FaceSearchStartsPastTheVertexRecords) {
    // 10.0f is 00 00 20 41 in the file: the face list's id inside a coordinate.
    File file;
    file.vertex_list(kTriangle);
    // The second point's y starts at byte 30, so its 20 41 sits at 32, ahead of the real face list
    // at 50. The assertion keeps the test from passing on data that no longer holds the false id.
    ASSERT_EQ(file.bytes[6 + 8 + 12 + 6], 0x20);
    file.face_list({{0, 2, 1}});
    load_mesh(file.finish(), vertices, faces, 1.0f);
    ASSERT_EQ(g_mesh_face_count, 1);
    EXPECT_EQ(faces[0].b, 2);
}

TEST_F(Loader, FirstOccurrenceOfTheIdBytesIsTheList) {
    // The search is over bytes, not chunks: an earlier chunk body holding the
    // id's bytes is taken for the vertex list.
    File file;
    // The 20 bytes of body are id, length, count and one point, laid out like a real list. The
    // count of 1 tells it from the genuine list of two.
    file.header(0x0001, 6 + 20);
    file.u16(0x4110);
    file.u32(8 + 12);
    file.u16(1);
    file.f32(4.0f), file.f32(5.0f), file.f32(6.0f);
    file.vertex_list({{1, 2, 3}, {4, 5, 6}});
    file.face_list({{0, 0, 0}});
    load_mesh(file.finish(), vertices, faces, 1.0f);
    ASSERT_EQ(g_mesh_vertex_count, 1);
    EXPECT_EQ(vertices[0].x, 4.0f);
}

TEST_F(Loader, MissingListsGiveEmptyCounts) {
    File no_vertices;
    no_vertices.other_chunk(0x3D3D, 40, 0x55);
    no_vertices.face_list({{0, 1, 2}});
    // Stale counts, so that the zeros below must have been written by the loader.
    g_mesh_vertex_count = g_mesh_face_count = 99;
    load_mesh(no_vertices.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, 0);
    EXPECT_EQ(g_mesh_face_count, 0);
    EXPECT_TRUE(vertex_untouched(0));
    EXPECT_TRUE(face_untouched(0));

    File no_faces;
    // These points hold 10.0f, so a face search that began among them would find an id here
    // although the file has no face list.
    no_faces.vertex_list(kTriangle);
    no_faces.other_chunk(0x4160, 48);
    load_mesh(no_faces.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, 3);
    EXPECT_EQ(g_mesh_face_count, 0);
    EXPECT_TRUE(face_untouched(0));
}

TEST_F(Loader, ListCutShortByTheEndOfTheFileReadsNothingBeyondIt) {
    // The id's bytes as the last two of the file: no count follows.
    File id_at_end;
    id_at_end.u16(0x4110);
    load_mesh(id_at_end.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, 0);

    // Counts that claim more records than the file holds.
    File short_lists;
    // 500 is below the buffer's capacity, so only the file's end can stop the read: 50 bytes less
    // the 14 before the records leave 36, or three points.
    short_lists.vertex_list(kTriangle, 500);
    load_mesh(short_lists.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, 3);
    EXPECT_TRUE(vertex_untouched(3));

    File short_faces;
    short_faces.vertex_list(kTriangle);
    // 40000 would be negative as a signed 16-bit number. Read unsigned, it is cut to the 16 bytes
    // left, which make two faces.
    short_faces.face_list({{0, 1, 2}, {1, 2, 0}}, 40000);
    load_mesh(short_faces.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_face_count, 2);
    EXPECT_TRUE(face_untouched(2));
}

TEST_F(Loader, CountsBeyondTheBuffersAreClamped) {
    std::vector<Vec3> many(1200);
    // Each x is its record's index, so the last slot shows which record landed there.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = {static_cast<float>(i), 1.0f, 2.0f};
    std::vector<MeshFace> lots(1100);
    // Indices stay below 999, so no face is dropped for naming a missing vertex and the count can
    // reach the capacity. Record 998 holds 998 and record 999 wraps to 0.
    for (std::size_t j = 0; j < lots.size(); ++j) lots[j] = {static_cast<int>(j % 999), 1, 2};
    File file;
    file.vertex_list(many);
    file.face_list(lots);
    load_mesh(file.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, kMeshCapacity);
    EXPECT_EQ(g_mesh_face_count, kMeshCapacity);
    EXPECT_EQ(vertices[kMeshCapacity - 1].x, 999.0f);
    EXPECT_TRUE(vertex_untouched(kMeshCapacity));
    EXPECT_EQ(faces[kMeshCapacity - 1].a, 0);  // record 999
    EXPECT_TRUE(face_untouched(kMeshCapacity));
}

TEST_F(Loader, FacesNamingMissingVerticesAreDropped) {
    File file;
    file.vertex_list(kTriangle);
    // 0xFFFF must read as 65535 (out of range), not as -1.
    file.face_list({{0, 1, 2}, {0, 3, 1}, {2, 1, 0}, {0xFFFF, 1, 2}, {1, 0, 2}});
    load_mesh(file.finish(), vertices, faces, 1.0f);
    ASSERT_EQ(g_mesh_face_count, 3);
    EXPECT_EQ(faces[0].b, 1);
    EXPECT_EQ(faces[1].a, 2);
    EXPECT_EQ(faces[2].a, 1);
    EXPECT_TRUE(face_untouched(3));
}

TEST_F(Loader, EveryLoadOverwritesTheCounts) {
    File big, small;
    big.vertex_list(kTriangle);
    big.face_list({{0, 1, 2}, {2, 1, 0}});
    small.vertex_list({{1, 1, 1}});
    small.face_list({});
    load_mesh(big.finish(), vertices, faces, 1.0f);
    ASSERT_EQ(g_mesh_vertex_count, 3);
    load_mesh(small.finish(), vertices, faces, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, 1);
    EXPECT_EQ(g_mesh_face_count, 0);
}

// The verb is load_mesh and compute_normal_xy in one: the same vertices,
// faces, counts and normals, the normals kept in the caller's buffer up to
// the vertex count and not a float beyond it.
TEST_F(Loader, LoadingWithNormalsKeepsTheNormalsOfTheMeshAsLoaded) {
    File file;
    file.vertex_list({{0, 0, 0}, {4, 0, 1}, {0, 3, 2}, {5, 5, 5}});
    file.face_list({{0, 1, 2}, {1, 3, 2}, {0, 9, 1}});  // the last names a vertex the file lacks
    const std::uint8_t* bytes = file.finish();

    load_mesh(bytes, vertices, faces, 2.0f);
    compute_normal_xy(vertices, faces, g_mesh_face_count, g_mesh_vertex_count);
    const std::vector<float> expected(g_normal_xy, g_normal_xy + 2 * g_mesh_vertex_count);
    ASSERT_NE(expected[0], 0.0f);

    SetUp();
    std::fill(g_normal_xy, g_normal_xy + 2 * kMeshCapacity, 0.0f);
    std::vector<float> kept(2 * kMeshCapacity, kGuard);
    const MeshCounts counts = load_mesh_with_normals(bytes, vertices, faces, 2.0f, kept.data());
    EXPECT_EQ(counts.vertex_count, 4);
    EXPECT_EQ(counts.face_count, 2);
    EXPECT_EQ(g_mesh_vertex_count, 4);
    EXPECT_EQ(g_mesh_face_count, 2);
    EXPECT_EQ(vertices[3].y, 10.0f);
    EXPECT_EQ(faces[1].b, 3);
    EXPECT_TRUE(face_untouched(2));
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(kept[k], expected[k]) << k;
        EXPECT_EQ(g_normal_xy[k], expected[k]) << k;
    }
    EXPECT_EQ(kept[8], kGuard);
}

}  // namespace
