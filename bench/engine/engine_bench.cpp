// Per-frame engine costs: the vertex normals of the torus (recomputed every
// frame by the spinning-ring scene) and one mesh carried through the object
// and view matrices.

#include <benchmark/benchmark.h>

#include "embedded_assets.h"
#include "engine/engine.h"

// The mesh buffers of this file, as a scene keeps its own.
static Vec3 verts_a[kMeshCapacity];
static Vec3 verts_c[kMeshCapacity];
static Vec3 verts_world[kMeshCapacity];
static MeshFace faces_b[kMeshCapacity];

namespace {

void normals_of_the_torus(benchmark::State& state) {
    load_mesh(g_asset_mesh_torus_3ds, verts_c, faces_b, 0.07f);
    set_object_rotation(0.4f, 1.3f, 2.2f);
    transform_object(verts_c, g_verts_out, g_mesh_vertex_count, 0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        compute_normal_xy(g_verts_out, faces_b, g_mesh_face_count, g_mesh_vertex_count);
        benchmark::DoNotOptimize(g_normal_xy);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * g_mesh_vertex_count);
}
BENCHMARK(normals_of_the_torus);

void transform_1000_vertices(benchmark::State& state) {
    for (int i = 0; i < kMeshCapacity; ++i) {
        const auto f = static_cast<float>(i);
        verts_a[i] = {f * 0.37f - 180.0f, f * 0.11f - 50.0f, 90.0f - f * 0.23f};
    }
    g_cam_eye = {0.0f, 140.0f, 40.0f};
    g_cam_target = {117.8f, 75.6f, 14.1f};
    build_view_matrix();
    set_object_rotation(0.4f, 1.3f, 2.2f);
    for (auto _ : state) {
        transform_object(verts_a, verts_world, kMeshCapacity, 10.0f, 20.0f, 30.0f);
        transform_to_view(verts_world, g_verts_out, kMeshCapacity);
        benchmark::DoNotOptimize(g_verts_out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshCapacity);
}
BENCHMARK(transform_1000_vertices);

}  // namespace
