// load_mesh and compute_normal_xy on any bytes. Input: one byte choosing the
// scale (the scenes' scales, or one that overflows or has no value), then the
// file. The loader takes the main chunk's length as the file's extent, so a
// length beyond the bytes given is cut to them first: with that, no read may
// leave the file, whatever its lists claim. The loaded mesh must be one that
// the rasterizers' callers may index, and a vertex that no face names must
// get the normal (0, 0). Every entry of both buffers past the loaded ones
// names vertex -1, so handing all of them to compute_normal_xy must give the
// same normals to the bit.

#include <algorithm>
#include <limits>

#include "engine/engine.h"
#include "fuzz/fuzz_support.h"

constexpr std::size_t kMainChunkHeader = 6;  // id, 32-bit length

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const float kScales[] = {1.0f, 5.0f, 0.001f, 0.3f, 0.07f, 0.27f, 1e30f,
                                    std::numeric_limits<float>::quiet_NaN()};
    fuzz::Input in(data, size);
    const float scale = kScales[in.u8() % 8];
    if (in.remaining() < kMainChunkHeader) return 0;

    // An exact-size heap copy, so that a read past the end is caught.
    std::vector<std::uint8_t> file(in.rest(), in.rest() + in.remaining());
    const std::uint32_t stored = file[2] | file[3] << 8 | file[4] << 16 |
                                 static_cast<std::uint32_t>(file[5]) << 24;
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(stored, file.size()));
    for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<std::uint8_t>(length >> (8 * i));

    fuzz::Guarded<Vec3> vertices(kMeshCapacity);
    fuzz::Guarded<MeshFace> faces(kMeshCapacity, MeshFace{-1, -1, -1});
    load_mesh(file.data(), vertices.data(), faces.data(), scale);
    const int vertex_count = g_mesh_vertex_count, face_count = g_mesh_face_count;
    fuzz::check(vertex_count >= 0 && vertex_count <= kMeshCapacity, "vertex count out of range");
    fuzz::check(face_count >= 0 && face_count <= kMeshCapacity, "face count out of range");

    std::vector<bool> named(kMeshCapacity, false);
    for (int j = 0; j < face_count; ++j) {
        for (const int index : {faces[j].a, faces[j].b, faces[j].c}) {
            fuzz::check(index >= 0 && index < vertex_count, "a face names a vertex not loaded");
            named[index] = true;
        }
    }

    compute_normal_xy(vertices.data(), faces.data(), face_count, vertex_count);
    const std::vector<float> normals(g_normal_xy, g_normal_xy + 2 * vertex_count);
    // The unused entries name vertex -1: counted in, they must change nothing,
    // and a face count beyond the buffers is clamped to them.
    compute_normal_xy(vertices.data(), faces.data(), kMeshCapacity + 1, vertex_count);
    fuzz::check(normals.empty() ||
                    std::memcmp(normals.data(), g_normal_xy, normals.size() * sizeof(float)) == 0,
                "faces naming no vertex changed the normals");
    for (int i = 0; i < vertex_count; ++i)
        if (!named[i])
            fuzz::check(g_normal_xy[2 * i] == 0.0f && g_normal_xy[2 * i + 1] == 0.0f,
                        "a vertex no face names has a normal");
    return 0;
}
