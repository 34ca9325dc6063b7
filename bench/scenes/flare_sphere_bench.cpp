// Scene 2's pieces around the flares: one sphere's points projected and their
// 8x8 flares added, and the ripple that shapes a sphere. The shared main
// prints each time as a ratio to one frame copy.

#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene2_internal.h"

namespace {

// The large sphere, turned as in the main layout, its 1024 points through
// transform_object in the two halves the mesh buffers take.
void turn_large_sphere() {
    shape_sphere_large(0.5f);
    set_object_rotation(0.3f, 0.2f, 0.1f);
    constexpr int kHalf = kSpherePoints / 2;
    transform_object(g_sphere_points, g_sphere_turned, kHalf, 0, 0, 0);
    transform_object(g_sphere_points + kHalf, g_sphere_turned + kHalf, kHalf, 0, 0, 0);
}

void flare_sphere(benchmark::State& state) {
    build_flare();
    build_unit_sphere();
    g_view_dist = 80.0f;
    turn_large_sphere();
    for (auto _ : state) {
        draw_flares_grb();
        benchmark::ClobberMemory();
    }
}

// A new ripple phase every time, so its sines are worked out each time, as
// in every frame of the scene.
void sphere_ripple(benchmark::State& state) {
    build_unit_sphere();
    float phase = 0.0f;
    for (auto _ : state) {
        shape_sphere_large(phase);
        phase += 0.007f;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(flare_sphere);
BENCHMARK(sphere_ripple);

}  // namespace
