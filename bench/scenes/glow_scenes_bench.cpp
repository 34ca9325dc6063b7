// Frames of scenes 1, 2 and 3 as they draw them in their busiest phases, and
// the pieces that cost most in them: one glow sprite, one flare, one band, one
// frame of scene 3's textured sphere and blob. The shared main prints each
// time as a ratio to one frame copy; a whole scene frame should stay within 20.

#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene3_internal.h"
#include "scenes/animation.h"
#include "scenes/scene1_internal.h"
#include "scenes/scene2_internal.h"
#include "scenes/sprites.h"
#include "shell/shell.h"
#include "scenes/mesh_buffers.h"

namespace {

// Scene 1 before position 2: the whole sphere of sprites, the start fade and
// the trail; every frame turns the sphere a tick further.
void scene1_sprites(benchmark::State& state) {
    scene1_setup();
    g_music_pos = 1;
    for (auto _ : state) {
        scene1_draw();
        scene1_per_tick();
        benchmark::ClobberMemory();
    }
}

// Scene 2 in its main layout: backdrop, bands, overlay and both flare spheres.
void scene2_flares(benchmark::State& state) {
    decode_scene1_images();
    scene2_setup();
    g_music_pos = 5;
    g_scene2.intro_level = kCounterTop;
    g_scene2.flare_level = kCounterTop;
    for (auto _ : state) {
        scene2_draw();
        scene2_per_tick();
        benchmark::ClobberMemory();
    }
}

// Scene 3 with its strip: sphere, blob, 65 sprites, the strip's fade and add.
void scene3_frame(benchmark::State& state) {
    scene3_setup();
    g_music_pos = 12;
    for (auto _ : state) {
        scene3_draw();
        scene3_per_tick();
        benchmark::ClobberMemory();
    }
}

// Scene 3's large textured sphere alone: rasterizer A over the whole screen.
void scene3_sphere(benchmark::State& state) {
    scene3_setup();
    g_music_pos = 12;
    scene3_draw();
    // The large sphere in camera space, as scene 3 draws it first.
    transform_object(g_verts_b, g_verts_tmp, g_saved_vertex_count, 0, 0, 0);
    transform_to_view(g_verts_tmp, g_verts_out, g_saved_vertex_count);
    for (auto _ : state) {
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        draw_sphere_mesh();
        benchmark::ClobberMemory();
    }
}

// One sprite and one flare as the scenes add each of theirs: mapped once, then
// added at a corner on the screen.
void one_sprite(benchmark::State& state) {
    scene3_setup();
    std::memset(g_zbuffer, 0, sizeof g_zbuffer);
    static MappedSprite sprite;
    map_sprite_bgr(&sprite);
    for (auto _ : state) {
        add_mapped_sprite(sprite, 130, 70, 0.01f);
        benchmark::ClobberMemory();
    }
}

void one_flare(benchmark::State& state) {
    build_flare();
    MappedFlare flare;
    map_flare_bgr(&flare);
    for (auto _ : state) {
        add_mapped_flare(flare, 150, 90);
        benchmark::ClobberMemory();
    }
}

void one_band(benchmark::State& state) {
    scene2_setup();
    for (auto _ : state) {
        add_strip_band(77, 100);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(scene1_sprites);
BENCHMARK(scene2_flares);
BENCHMARK(scene3_frame);
BENCHMARK(scene3_sphere);
BENCHMARK(one_sprite);
BENCHMARK(one_flare);
BENCHMARK(one_band);

}  // namespace
