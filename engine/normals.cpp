// Per-vertex normals of a mesh, of which the x and y serve the scenes as
// environment-map coordinates.
//
// Each vertex's normal is the mean of the unnormalised normals of the faces
// that name it, summed in face order. One pass over the faces adds each face
// to its (distinct) vertices, which visits every vertex's faces in the same
// order as scanning the whole face list for each vertex, so the float sums
// are the same to the bit at a cost of faces + vertices instead of their
// product.

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/transform_internal.h"

float g_normal_xy[2 * kMeshCapacity];

// (A - B) x (A - C) of each face, unnormalised, so that larger faces weigh
// more; (0, 0, 0) for a face with an index out of range.
static Vec3 g_face_normals[kMeshCapacity];
// Running sums and face counts per vertex.
static Vec3 s_normal_sum[kMeshCapacity];
static int s_face_count[kMeshCapacity];

[[gnu::always_inline]] static inline void add_face(int vertex, const Vec3& normal) {
    Vec3& sum = s_normal_sum[vertex];
    sum = {sum.x + normal.x, sum.y + normal.y, sum.z + normal.z};
    ++s_face_count[vertex];
}

void compute_normal_xy(const Vec3* vertices, const MeshFace* faces, int face_count,
                       int vertex_count) {
    face_count = std::clamp(face_count, 0, kMeshCapacity);
    vertex_count = std::clamp(vertex_count, 0, kMeshCapacity);
    std::fill_n(s_normal_sum, vertex_count, Vec3{0.0f, 0.0f, 0.0f});
    std::fill_n(s_face_count, vertex_count, 0);
    auto in_range = [&](int index) { return index >= 0 && index < vertex_count; };

    for (int j = 0; j < face_count; ++j) {
        const MeshFace& f = faces[j];
        if (!in_range(f.a) || !in_range(f.b) || !in_range(f.c)) {
            g_face_normals[j] = {0.0f, 0.0f, 0.0f};
            continue;
        }
        const Vec3 &A = vertices[f.a], &B = vertices[f.b], &C = vertices[f.c];
        const Vec3 n = {(A.y - B.y) * (A.z - C.z) - (A.z - B.z) * (A.y - C.y),
                        (A.z - B.z) * (A.x - C.x) - (A.x - B.x) * (A.z - C.z),
                        (A.x - B.x) * (A.y - C.y) - (A.y - B.y) * (A.x - C.x)};
        g_face_normals[j] = n;
        // A face naming a vertex twice counts once for it.
        add_face(f.a, n);
        if (f.b != f.a) add_face(f.b, n);
        if (f.c != f.a && f.c != f.b) add_face(f.c, n);
    }

    for (int i = 0; i < vertex_count; ++i) {
        float* xy = &g_normal_xy[2 * i];
        xy[0] = xy[1] = 0.0f;
        if (s_face_count[i] == 0) continue;
        const auto count = static_cast<float>(s_face_count[i]);
        const Vec3& sum = s_normal_sum[i];
        const Vec3 mean = {sum.x / count, sum.y / count, sum.z / count};
        const float length = vec3_length(mean);
        if (length == 0.0f) continue;
        xy[0] = mean.x / length;
        xy[1] = mean.y / length;
    }
}

MeshCounts load_mesh_with_normals(const std::uint8_t* file, Vec3* vertices, MeshFace* faces, float scale,
                                  float* normal_xy) {
    load_mesh(file, vertices, faces, scale);
    const MeshCounts counts{g_mesh_vertex_count, g_mesh_face_count};
    compute_normal_xy(vertices, faces, counts.face_count, counts.vertex_count);
    std::memcpy(normal_xy, g_normal_xy, sizeof(float) * 2 * static_cast<std::size_t>(counts.vertex_count));
    return counts;
}
