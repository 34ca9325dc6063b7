// Reads the triangle list out of an embedded 3D Studio file. Files are chunks
// (16-bit id, 32-bit length including the 6-byte header, body), all little
// endian; only the vertex list 0x4110 and the face list 0x4120 are read, and
// they are found by a plain byte search rather than a walk over the chunk tree,
// so every other chunk is skipped without being understood.
//
// The length of the main chunk (bytes 2..5) is taken as the extent of the file:
// no read goes past it, whatever counts the lists claim.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>

#include "engine/engine.h"

int g_mesh_vertex_count = 0;
int g_mesh_face_count = 0;

constexpr std::uint16_t kVertexListId = 0x4110;
constexpr std::uint16_t kFaceListId = 0x4120;
constexpr std::size_t kListHeaderBytes = 8;     // chunk id, chunk length, 16-bit count
constexpr std::size_t kVertexRecordBytes = 12;  // x, y, z floats
constexpr std::size_t kFaceRecordBytes = 8;     // a, b, c, edge flags
constexpr std::size_t kNotFound = SIZE_MAX;

static std::uint16_t read_u16le(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

static std::uint32_t read_u32le(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The first offset from `from` on where the id's two bytes stand in file order,
// both inside `length`.
static std::size_t find_chunk_id(const std::uint8_t* file, std::size_t from, std::size_t length,
                                 std::uint16_t id) {
    const auto low = static_cast<std::uint8_t>(id & 0xFF);
    const auto high = static_cast<std::uint8_t>(id >> 8);
    for (std::size_t p = from; p + 1 < length; ++p)
        if (file[p] == low && file[p + 1] == high) return p;
    return kNotFound;
}

// How many records the list at `list` may yield: its stored count, clamped to
// the buffers and to the records that fit in the file.
static int usable_count(std::size_t stored, std::size_t list, std::size_t length,
                        std::size_t record_bytes) {
    const std::size_t in_file = (length - (list + kListHeaderBytes)) / record_bytes;
    return static_cast<int>(std::min({stored, in_file, static_cast<std::size_t>(kMeshCapacity)}));
}

// dst[i] = the little-endian float triples at src times scale, for the first
// g_mesh_vertex_count vertices.
static void read_scaled_points(const std::uint8_t* src, Vec3* dst, float scale) {
    assert(g_mesh_vertex_count >= 0 && g_mesh_vertex_count <= kMeshCapacity);
    auto coordinate = [&](int k) {
        return std::bit_cast<float>(read_u32le(src + 4 * static_cast<std::size_t>(k))) * scale;
    };
    for (int i = 0; i < g_mesh_vertex_count; ++i)
        dst[i] = {coordinate(3 * i), coordinate(3 * i + 1), coordinate(3 * i + 2)};
}

// Converts g_mesh_face_count records of 8 bytes (a, b, c, edge flags) at src
// into dst, keeping only faces whose indices are below g_mesh_vertex_count,
// and sets g_mesh_face_count to the number kept.
static void read_faces(const std::uint8_t* src, MeshFace* dst) {
    assert(g_mesh_face_count >= 0 && g_mesh_face_count <= kMeshCapacity);
    int kept = 0;
    for (int j = 0; j < g_mesh_face_count; ++j) {
        const std::uint8_t* record = src + kFaceRecordBytes * static_cast<std::size_t>(j);
        const int a = read_u16le(record), b = read_u16le(record + 2), c = read_u16le(record + 4);
        if (a < g_mesh_vertex_count && b < g_mesh_vertex_count && c < g_mesh_vertex_count)
            dst[kept++] = {a, b, c};
    }
    g_mesh_face_count = kept;
}

void load_mesh(const std::uint8_t* file, Vec3* vertices, MeshFace* faces, float scale) {
    g_mesh_vertex_count = 0;
    g_mesh_face_count = 0;
    const std::size_t length = read_u32le(file + 2);

    const std::size_t p = find_chunk_id(file, 0, length, kVertexListId);
    if (p == kNotFound || p + kListHeaderBytes > length) return;
    const std::size_t vertex_count = read_u16le(file + p + 6);
    g_mesh_vertex_count = usable_count(vertex_count, p, length, kVertexRecordBytes);
    read_scaled_points(file + p + kListHeaderBytes, vertices, scale);

    // The search resumes past the records the file claims, even when fewer were read.
    const std::size_t after_vertices = p + kListHeaderBytes + kVertexRecordBytes * vertex_count;
    const std::size_t q = find_chunk_id(file, after_vertices, length, kFaceListId);
    if (q == kNotFound || q + kListHeaderBytes > length) return;
    g_mesh_face_count = usable_count(read_u16le(file + q + 6), q, length, kFaceRecordBytes);
    read_faces(file + q + kListHeaderBytes, faces);
}
