// The three embedded meshes: that they are what the generator makes, that they
// are well-formed 3D Studio files, and what the loader gets from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "mesh_files.h"
#include "engine/raster_internal.h"

// The mesh buffers of this file, as a scene keeps its own.
static Vec3 verts_a[kMeshCapacity];
static Vec3 verts_b[kMeshCapacity];
static Vec3 verts_c[kMeshCapacity];
static MeshFace faces_a[kMeshCapacity];
static MeshFace faces_b[kMeshCapacity];
// Holds a copy of g_normal_xy, so it needs two floats per vertex: x at 2 * i and y at 2 * i + 1.
static float normal_xy_b[2 * kMeshCapacity];

namespace {

// One test parameter. It points at an embedded array without owning it, and carries the size
// separately because sizeof no longer works through the pointer.
struct MeshAsset {
    std::string file_name;
    const std::uint8_t* bytes;
    std::size_t size;
    int vertices, faces;
    // The point at the middle of the solid nearest to a point on its surface:
    // a camera there is inside the mesh.
    std::function<Vec3(const Vec3&)> core;
};

// Keeps only the direction of p around the z axis; its own distance and height are replaced. With
// radius 349.8, a point on the +y axis maps to (0, 349.8, z) up to rounding. A point on the axis
// has azimuth 0 and lands on +x.
Vec3 on_circle(const Vec3& p, float radius, float z) {
    const double azimuth = std::atan2(static_cast<double>(p.y), static_cast<double>(p.x));
    return {static_cast<float>(radius * std::cos(azimuth)),
            static_cast<float>(radius * std::sin(azimuth)), z};
}

// The counts in these three entries fit closed triangle surfaces, where edges are 3/2 of the
// faces: 130 - 384 + 256 = 2 for the sphere, 256 - 768 + 512 = 0 for the torus and 128 - 384 + 256
// = 0 for the ring.
const MeshAsset kSphere = {"mesh-sphere.3ds",
                           g_asset_mesh_sphere_3ds,
                           sizeof g_asset_mesh_sphere_3ds,
                           130,
                           256,
                           [](const Vec3&) {
                               // The sphere is centred on the origin, so one interior point serves
                               // all its faces.
                               return Vec3{0, 0, 0};
                           }};
// The core is the tube's centre line, halfway between the extents checked below: (210.1 + 489.5) /
// 2 = 349.8. The origin would not do, as it lies in the hole.
const MeshAsset kTorus = {"mesh-torus.3ds",
                          g_asset_mesh_torus_3ds,
                          sizeof g_asset_mesh_torus_3ds,
                          256,
                          512,
                          [](const Vec3& p) { return on_circle(p, 349.8f, 0.0f); }};
// Middle of the rectangular section: (106.1 + 152.2) / 2 = 129.15 from the axis and 48.4 / 2 =
// 24.2 up.
const MeshAsset kRing = {"mesh-ring.3ds",
                         g_asset_mesh_ring_3ds,
                         sizeof g_asset_mesh_ring_3ds,
                         128,
                         256,
                         [](const Vec3& p) { return on_circle(p, 129.15f, 24.2f); }};

// Assembles little-endian bytes one at a time, so neither alignment nor the host's byte order
// matters. The top byte is cast before its shift because a value of 128 or more would not fit a
// signed int.
std::uint32_t u32_at(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned u16_at(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

class MeshAssets : public ::testing::TestWithParam<MeshAsset> {
protected:
    void load() const { load_mesh(GetParam().bytes, verts_a, faces_a, 1.0f); }
};

TEST(MeshFiles, CommittedFilesAreWhatTheGeneratorMakes) {
    const std::vector<MeshFile> made = make_mesh_files();
    ASSERT_EQ(made.size(), 3u);
    // Listed in the order in which the generator returns its files, since the two are matched by
    // index.
    const MeshAsset* committed[3] = {&kSphere, &kTorus, &kRing};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(made[k].name, committed[k]->file_name);
        // Fatal on a mismatch, because the memcmp below reads that many bytes from both buffers.
        ASSERT_EQ(made[k].bytes.size(), committed[k]->size) << made[k].name;
        EXPECT_EQ(std::memcmp(made[k].bytes.data(), committed[k]->bytes, committed[k]->size), 0)
            << made[k].name << " differs from what tools/meshes makes";
    }
}

TEST_P(MeshAssets, FileHasTheSizeOfItsTable) {
    const std::size_t sizes[] = {6901, 11737, 6873};
    const MeshAsset& m = GetParam();
    // The parameter is a copy, but its pointer still names the same array, which identifies the
    // mesh.
    const std::size_t expected = m.bytes == kSphere.bytes  ? sizes[0]
                                 : m.bytes == kTorus.bytes ? sizes[1]
                                                           : sizes[2];
    EXPECT_EQ(m.size, expected);
    EXPECT_EQ(u16_at(m.bytes), 0x4D4Du);
    // The length field of a chunk counts its own six header bytes, so the outermost one must equal
    // the whole file.
    EXPECT_EQ(u32_at(m.bytes + 2), m.size);
}

// Walks the chunk tree down to the triangle mesh, checking that every level's
// chunks exactly fill their parent; returns the offsets of the vertex and
// face lists.
struct Lists {
    // Zero means not found. It can't be a real offset, because the file's own header sits there.
    std::size_t vertices = 0, faces = 0;
};

// Returns void because the ASSERT macros require it. A fatal failure leaves only the current level
// of the recursion; the caller carries on with its next chunk.
void walk(const std::uint8_t* file, std::size_t begin, std::size_t end, Lists& lists) {
    std::size_t at = begin;
    while (at < end) {
        ASSERT_LE(at + 6, end) << "chunk header past its parent at " << at;
        const unsigned id = u16_at(file + at);
        const std::size_t length = u32_at(file + at + 2);
        // A length below the header size is refused because a length of zero would keep the loop
        // on the same chunk forever.
        ASSERT_GE(length, 6u) << "at " << at;
        ASSERT_LE(at + length, end) << "chunk " << std::hex << id << " past its parent";
        std::size_t body = at + 6;
        switch (id) {
            case 0x3D3D:
            case 0x4100:
                walk(file, body, at + length, lists);
                break;
            case 0x4000:
                while (file[body] != 0) ++body;  // the object's name
                // Skips the name's terminating zero; the object's sub-chunks begin right after it.
                walk(file, body + 1, at + length, lists);
                break;
            case 0x4110:
                EXPECT_EQ(lists.vertices, 0u) << "a second vertex list";
                lists.vertices = at;
                // Six header bytes, a two-byte count and three floats per vertex: the sphere's
                // list is 8 + 12 * 130 = 1568 bytes.
                EXPECT_EQ(length, 8 + 12 * u16_at(file + body));
                break;
            case 0x4120:
                EXPECT_EQ(lists.faces, 0u) << "a second face list";
                lists.faces = at;
                // Sub-chunks follow the face records. Each record takes 8 bytes, so for 256 faces
                // they start 2 + 2048 bytes into the body.
                walk(file, body + 2 + 8 * u16_at(file + body), at + length, lists);
                break;
            default:
                break;
        }
        at += length;
    }
    // Chunks inside the loop can't overshoot, but begin may already lie past end, for example when
    // a face count claims more records than its chunk holds. That case skips the loop and fails
    // here.
    ASSERT_EQ(at, end);
}

TEST_P(MeshAssets, ChunkTreeHoldsOneTriangleMesh) {
    const MeshAsset& m = GetParam();
    Lists lists;
    walk(m.bytes, 6, m.size, lists);
    ASSERT_NE(lists.vertices, 0u);
    // Also rules out a missing face list, whose offset would still be 0.
    ASSERT_GT(lists.faces, lists.vertices);
    EXPECT_EQ(u16_at(m.bytes + lists.vertices + 6), static_cast<unsigned>(m.vertices));
    EXPECT_EQ(u16_at(m.bytes + lists.faces + 6), static_cast<unsigned>(m.faces));

    // A byte search for the ids finds the real lists first.
    auto first = [&](std::uint8_t a, std::uint8_t b) {
        for (std::size_t p = 0; p + 1 < m.size; ++p)
            if (m.bytes[p] == a && m.bytes[p + 1] == b) return p;
        return m.size;
    };
    // Ids are stored low byte first, so 0x4110 appears as 10 41. A failed search returns the file
    // size, which no list offset can equal.
    EXPECT_EQ(first(0x10, 0x41), lists.vertices);
    EXPECT_EQ(first(0x20, 0x41), lists.faces);
}

TEST_P(MeshAssets, LoadsWithEveryVertexInAFace) {
    const MeshAsset& m = GetParam();
    load();
    ASSERT_EQ(g_mesh_vertex_count, m.vertices);
    ASSERT_EQ(g_mesh_face_count, m.faces);
    std::vector<bool> used(static_cast<std::size_t>(m.vertices), false);
    for (int j = 0; j < m.faces; ++j) {
        const MeshFace& f = faces_a[j];
        EXPECT_TRUE(f.a != f.b && f.b != f.c && f.a != f.c) << "face " << j;
        // Marks every corner, so any entry still false afterwards is a vertex that no face uses.
        for (int index : {f.a, f.b, f.c}) used[static_cast<std::size_t>(index)] = true;
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
}

TEST_P(MeshAssets, StoredCoordinatesAreCopiedTimesTheScale) {
    const MeshAsset& m = GetParam();
    load_mesh(m.bytes, verts_b, faces_b, 0.07f);
    std::size_t data = 0;
    while (!(m.bytes[data] == 0x10 && m.bytes[data + 1] == 0x41)) ++data;
    // Steps over the six-byte chunk header and the two-byte vertex count to the first float.
    data += 8;
    for (int k = 0; k < 3 * m.vertices; ++k) {
        const float stored =
            std::bit_cast<float>(u32_at(m.bytes + data + 4 * static_cast<std::size_t>(k)));
        // Treats x, y and z as three consecutive floats: k = 7 is the y of vertex 2. The
        // comparison is exact, so the loader's result must equal a single float multiplication.
        EXPECT_EQ((&verts_b[k / 3].x)[k % 3], stored * 0.07f) << "coordinate " << k;
    }
}

// Every face, seen from inside the solid, runs clockwise on the screen: the
// area that the rasterizers' back-face test computes is not negative. Seen
// from outside, the reversed corner order passes instead.
TEST_P(MeshAssets, StoredOrderFacesACameraInside) {
    const MeshAsset& m = GetParam();
    load();
    g_roll = 0.0f;
    g_fov = 0.7853981f;
    g_view_dist = 200.0f;

    auto area_seen_from = [&](const Vec3& eye, const Vec3& target, const MeshFace& f,
                              bool reversed) {
        // The camera is passed through globals, so eye and target must be set before the matrix is
        // built, and the matrix before any corner is transformed.
        g_cam_eye = eye;
        g_cam_target = target;
        build_view_matrix();
        // Swapping the outer corners reverses the winding and so flips the sign of the area.
        const int order[3] = {reversed ? f.c : f.a, f.b, reversed ? f.a : f.c};
        for (int k = 0; k < 3; ++k) {
            Vec3 c;
            transform_to_view(&verts_a[order[k]], &c, 1);
            EXPECT_GE(c.z + g_view_dist, 1.0f) << "corner behind the camera";
            g_tri[k] = {c.x, c.y, c.z, 0, 0};
        }
        project_triangle();
        const TriVertex* t = g_tri;
        // Twice the signed area. Corners (0,0), (1,0), (0,1) give 1, which is clockwise with y
        // pointing down; reversed they give -1.
        return (t[0].x - t[1].x) * (t[0].y - t[2].y) - (t[0].y - t[1].y) * (t[0].x - t[2].x);
    };

    for (int j = 0; j < m.faces; ++j) {
        const MeshFace& f = faces_a[j];
        const Vec3 &a = verts_a[f.a], &b = verts_a[f.b], &c = verts_a[f.c];
        const Vec3 centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        const Vec3 inside = m.core(centre);
        // Mirrors the inside point through the face's centre, so both cameras look along the same
        // line from equal distances.
        const Vec3 outside = {2 * centre.x - inside.x, 2 * centre.y - inside.y,
                              2 * centre.z - inside.z};
        EXPECT_GT(area_seen_from(inside, centre, f, false), 0.0f) << "face " << j << " from inside";
        EXPECT_GT(area_seen_from(outside, centre, f, true), 0.0f)
            << "face " << j << " from outside";
        EXPECT_LT(area_seen_from(outside, centre, f, false), 0.0f)
            << "face " << j << " from outside";
    }
}

// "mesh-torus.3ds" -> "torus"
std::string shape_of(const ::testing::TestParamInfo<MeshAsset>& param) {
    const std::string& file = param.param.file_name;
    // Skips the five characters of "mesh-" and stops before the dot, since GoogleTest allows
    // neither a hyphen nor a dot in a parameter name.
    return file.substr(5, file.find('.') - 5);
}

INSTANTIATE_TEST_SUITE_P(Embedded, MeshAssets, ::testing::Values(kSphere, kTorus, kRing), shape_of);

double axis_distance(const Vec3& v) {
    return std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
}

TEST(MeshExtents, SphereHasEveryVertexAtItsRadius) {
    load_mesh(g_asset_mesh_sphere_3ds, verts_a, faces_a, 1.0f);
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        const Vec3& v = verts_a[i];
        EXPECT_NEAR(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z), 184.56,
                    1e-4)
            << i;
    }
}

// The torus's figures as its scenes were designed around them: 16 segments of
// 16 vertices about the z axis, 210.1 to 489.5 from the axis, z within
// +-139.7, every extent reached. A tube of any other girth changes what the
// eye of scene 4 flies through and what fills scene 5's screen.
TEST(MeshExtents, TorusHasTheExtentsOfItsTable) {
    load_mesh(g_asset_mesh_torus_3ds, verts_a, faces_a, 1.0f);
    ASSERT_EQ(g_mesh_vertex_count, 256);
    ASSERT_EQ(g_mesh_face_count, 512);
    EXPECT_EQ(sizeof g_asset_mesh_torus_3ds, 11737u);
    double near = 1e9, far = 0, low = 1e9, high = -1e9;
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        const Vec3& v = verts_a[i];
        const double rho = axis_distance(v);
        near = std::min(near, rho), far = std::max(far, rho);
        low = std::min(low, double(v.z)), high = std::max(high, double(v.z));
        // A segment is one half-plane through the axis: its 16 vertices share
        // their direction from it.
        const Vec3& first = verts_a[i / 16 * 16];
        // Divided by both distances, the cross product is the sine of the angle between the two
        // directions. It is also zero for opposite directions, which the dot product rules out.
        // Vertex 37, for instance, is compared with vertex 32.
        const double cross = double(v.x) * first.y - double(v.y) * first.x;
        const double dot = double(v.x) * first.x + double(v.y) * first.y;
        EXPECT_NEAR(cross / rho / axis_distance(first), 0.0, 1e-6) << i;
        EXPECT_GT(dot, 0.0) << i;
        // The section is the tube's circle about the middle of those extents.
        EXPECT_NEAR(std::hypot(rho - 349.8, double(v.z)), 139.7, 1e-4) << i;
    }
    // The extremes follow from the tube: 349.8 - 139.7 = 210.1 and 349.8 + 139.7 = 489.5.
    EXPECT_NEAR(near, 210.1, 1e-4);
    EXPECT_NEAR(far, 489.5, 1e-4);
    EXPECT_NEAR(low, -139.7, 1e-4);
    EXPECT_NEAR(high, 139.7, 1e-4);
}

TEST(MeshExtents, RingHasARectangularCrossSection) {
    load_mesh(g_asset_mesh_ring_3ds, verts_a, faces_a, 1.0f);
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        const Vec3& v = verts_a[i];
        const double rho = axis_distance(v);
        EXPECT_TRUE(std::abs(rho - 106.1) < 1e-4 || std::abs(rho - 152.2) < 1e-4)
            << i << ": " << rho;
        // Together with the two allowed radii this leaves four possible corners for the section.
        // Heights are compared exactly, as the scale is 1.
        EXPECT_TRUE(v.z == 0.0f || v.z == 48.4f) << i << ": " << v.z;
        EXPECT_LE(std::abs(v.x), 152.25f);
        EXPECT_LE(std::abs(v.y), 152.25f);
    }
}

TEST(MeshNormals, SphereNormalsPointOutwards) {
    // Close to the radius direction; with 16 segments the diagonals of the
    // quads tilt the means by a few hundredths.
    load_mesh(g_asset_mesh_sphere_3ds, verts_a, faces_a, 1.0f);
    compute_normal_xy(verts_a, faces_a, g_mesh_face_count, g_mesh_vertex_count);
    for (int i = 0; i < g_mesh_vertex_count; ++i) {
        // On a sphere about the origin the outward unit normal is the vertex divided by the
        // radius. Inward normals would have the opposite sign and miss the tolerance wherever x or
        // y is large.
        EXPECT_NEAR(g_normal_xy[2 * i], verts_a[i].x / 184.56f, 0.08) << i;
        EXPECT_NEAR(g_normal_xy[2 * i + 1], verts_a[i].y / 184.56f, 0.08) << i;
    }
}

// The scales differ by a factor of 5000, so face areas differ by 25 million; unit normals must not
// depend on that.
TEST(MeshNormals, TinyAndLargeCopiesOfTheSphereAgree) {
    load_mesh(g_asset_mesh_sphere_3ds, verts_b, faces_a, 5.0f);
    compute_normal_xy(verts_b, faces_a, g_mesh_face_count, g_mesh_vertex_count);
    // Saved before the second computation overwrites the shared result.
    std::copy_n(g_normal_xy, 2 * g_mesh_vertex_count, normal_xy_b);
    load_mesh(g_asset_mesh_sphere_3ds, verts_c, faces_b, 0.001f);
    // Vertex 0 is a pole, so its height alone gives the scaled radius: 184.56 * 0.001.
    EXPECT_NEAR(std::sqrt(double(verts_c[0].z) * verts_c[0].z), 0.18456, 1e-6);
    compute_normal_xy(verts_c, faces_b, g_mesh_face_count, g_mesh_vertex_count);
    for (int k = 0; k < 2 * g_mesh_vertex_count; ++k)
        EXPECT_NEAR(g_normal_xy[k], normal_xy_b[k], 2e-6) << k;
}

// The counts are globals that describe only the latest load, even when the meshes go to separate
// buffers.
TEST(MeshNormals, SecondLoadLeavesItsOwnCounts) {
    load_mesh(g_asset_mesh_sphere_3ds, verts_a, faces_a, 1.0f);
    load_mesh(g_asset_mesh_torus_3ds, verts_c, faces_b, 1.0f);
    EXPECT_EQ(g_mesh_vertex_count, 256);
    EXPECT_EQ(g_mesh_face_count, 512);
}

}  // namespace
