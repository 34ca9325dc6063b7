// What one filled pixel (or cell) costs in each rasterizer, on the embedded
// meshes as the scenes draw them: about half the faces face away and are
// culled, the rest fill with the depth test. Each benchmark's time is scaled
// to 64000 fills, the pixels of one frame, so its ratio to "frame_copy" is
// the cost of a filled pixel against a copied one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "embedded_assets.h"
#include "engine/engine.h"
#include "image/image.h"
#include "engine/raster_internal.h"

// The mesh buffers of this file, as a scene keeps its own.
static Vec3 verts_a[kMeshCapacity];
static MeshFace faces_a[kMeshCapacity];

namespace {

constexpr double kFramePixelCount = 64000.0;

void place_mesh(const std::uint8_t* file, float scale) {
    load_mesh(file, verts_a, faces_a, scale);
    set_object_rotation(0.4f, 1.3f, 2.2f);
    transform_object(verts_a, g_verts_out, g_mesh_vertex_count, 0.0f, 0.0f, 0.0f);
    compute_normal_xy(g_verts_out, faces_a, g_mesh_face_count, g_mesh_vertex_count);
    g_view_dist = 200.0f;
}

void put_face(const MeshFace& f) {
    const std::int32_t corners[3] = {f.a, f.b, f.c};
    for (int k = 0; k < 3; ++k) {
        const Vec3& p = g_verts_out[corners[k]];
        const float nx = g_normal_xy[2 * corners[k]], ny = g_normal_xy[2 * corners[k] + 1];
        g_tri[k] = {p.x, p.y, p.z, (nx + 1.0f) * 120.0f, (ny + 1.0f) * 120.0f};
    }
}

void draw_textured_mesh() {
    for (int i = 0; i < g_mesh_face_count; ++i) {
        put_face(faces_a[i]);
        draw_textured_triangle(g_texture, kTextureSide, kTextureSide);
    }
}

void draw_flat_mesh() {
    for (int i = 0; i < g_mesh_face_count; ++i) {
        put_face(faces_a[i]);
        draw_flat_triangle(58, 128, 54, 1);
    }
}

void draw_cell_mesh() {
    draw_mesh_cells(faces_a, g_mesh_face_count, g_normal_xy, false);
}

// Fills of one pass: every face drawn alone into cleared depth, its covered
// pixels (or cells) counted, so overlapping faces count once each.
int fills_per_pass(void (*draw)(), const float* depth, int depth_count) {
    const int faces = g_mesh_face_count;
    int fills = 0;
    for (int i = 0; i < faces; ++i) {
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        std::memset(g_cell_depth, 0, sizeof g_cell_depth);
        g_mesh_face_count = 1;
        std::swap(faces_a[0], faces_a[i]);
        draw();
        std::swap(faces_a[0], faces_a[i]);
        g_mesh_face_count = faces;
        for (int p = 0; p < depth_count; ++p) fills += depth[p] != 0.0f;
    }
    return fills;
}

// Runs passes of draw with the depth buffer kept between them, as the same
// mesh over itself: equal depth draws, so each pass fills what the first did
// (less what nearer faces hide).
void run(benchmark::State& state, void (*draw)(), const float* depth, int depth_count) {
    const int fills = fills_per_pass(draw, depth, depth_count);
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    std::memset(g_cell_depth, 0, sizeof g_cell_depth);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        benchmark::ClobberMemory();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() * kFramePixelCount / fills);
    }
    state.counters["fills_per_mesh"] = fills;
    state.counters["faces"] = g_mesh_face_count;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFramePixelCount));
}

// A 150-pixel sphere of 256 faces with the wrapping texture.
void textured_per_64000_pixels(benchmark::State& state) {
    for (int i = 0; i < kTextureSide * kTextureSide; ++i)
        g_texture[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    place_mesh(g_asset_mesh_sphere_3ds, 0.4f);
    run(state, draw_textured_mesh, g_zbuffer, kZbufferSize);
}
BENCHMARK(textured_per_64000_pixels)->UseManualTime();

// The 512-face torus, about 240 pixels across, flat-shaded.
void flat_per_64000_pixels(benchmark::State& state) {
    place_mesh(g_asset_mesh_torus_3ds, 0.25f);
    run(state, draw_flat_mesh, g_zbuffer, kZbufferSize);
}
BENCHMARK(flat_per_64000_pixels)->UseManualTime();

// The same torus, about 70 cells across, into the grid through the
// environment map, as the spinning-ring scene draws it.
void cells_per_64000_cells(benchmark::State& state) {
    place_mesh(g_asset_mesh_torus_3ds, 0.07f);
    run(state, draw_cell_mesh, g_cell_depth, kCellCount);
}
BENCHMARK(cells_per_64000_cells)->UseManualTime();

}  // namespace
