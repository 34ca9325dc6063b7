// Frames of scenes 4 to 8 in their main phases, and the pieces that cost most
// in them: the cell grid's ring, its dithered expansion with and without the
// picture over it, the white flash, the seam's swapped copy, the flat-shaded
// tunnel and the cube tower. The shared main prints each time as a ratio to
// one frame copy; a whole scene frame should stay within 20.

#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene4_internal.h"
#include "scenes/scene5_internal.h"
#include "scenes/scene6_internal.h"
#include "scenes/scene7.h"
#include "scenes/scene8_internal.h"
#include "scenes/dither_grid.h"
#include "shell/shell.h"
#include "scenes/mesh_buffers.h"

namespace {

// A scene's frame after its set-up, each frame a tick further on, at a song
// position inside the scene where no fade runs.
void run_frames(benchmark::State& state, void (*setup)(), void (*draw)(), void (*tick)(), int position) {
    setup();
    g_music_pos = static_cast<std::uint32_t>(position);
    g_music_row = 0;
    for (auto _ : state) {
        draw();
        tick();
        benchmark::ClobberMemory();
    }
}

void scene4_frame(benchmark::State& state) { run_frames(state, scene4_setup, scene4_draw, scene4_per_tick, 17); }
void scene5_frame(benchmark::State& state) { run_frames(state, scene5_setup, scene5_draw, scene5_per_tick, 21); }
void scene6_frame(benchmark::State& state) { run_frames(state, scene6_setup, scene6_draw, scene6_per_tick, 23); }
void scene7_frame(benchmark::State& state) { run_frames(state, scene7_setup, scene7_draw, scene7_per_tick, 25); }
void scene8_frame(benchmark::State& state) { run_frames(state, scene8_setup, scene8_draw, scene8_per_tick, 29); }

// Scene 4's ring alone into the cleared grid, as the scene's first frame sees it.
void scene4_ring_cells(benchmark::State& state) {
    scene4_setup();
    scene4_draw();
    for (auto _ : state) {
        clear_cell_grid();
        draw_mesh_cells(g_faces_b, g_mesh_face_count, g_normal_xy, false);
        benchmark::ClobberMemory();
    }
}

void dithered_expansion(benchmark::State& state) {
    scene7_setup();
    scene7_draw();
    for (auto _ : state) {
        expand_cells_dithered();
        benchmark::ClobberMemory();
    }
}

// Scenes 4's and 7's expansion with the picture laid over it.
void expansion_under_picture(benchmark::State& state) {
    scene7_setup();
    scene7_draw();
    for (auto _ : state) {
        expand_cells_under_picture();
        benchmark::ClobberMemory();
    }
}

// Scene 4's white flash over a whole frame.
void white_flash(benchmark::State& state) {
    scene7_setup();
    scene7_draw();
    for (auto _ : state) {
        brighten_frame(40);
        benchmark::ClobberMemory();
    }
}

// Scene 5's colour side: the rows left of the seam copied with green and red
// exchanged.
void scene5_swapped_copy(benchmark::State& state) {
    scene5_setup();
    scene5_draw();
    for (auto _ : state) {
        copy_left_swapped();
        benchmark::ClobberMemory();
    }
}

// Scene 6's tunnel: rasterizer B over the whole screen.
void scene6_tunnel(benchmark::State& state) {
    scene6_setup();
    scene6_draw();
    for (auto _ : state) {
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        draw_tunnel();
        benchmark::ClobberMemory();
    }
}

// Scene 8's 90 cubes at their middle spacing.
void scene8_tower(benchmark::State& state) {
    scene8_setup();
    scene8_draw();
    for (auto _ : state) {
        std::memset(g_zbuffer, 0, sizeof g_zbuffer);
        draw_tower(130.0f);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(scene4_frame);
BENCHMARK(scene5_frame);
BENCHMARK(scene6_frame);
BENCHMARK(scene7_frame);
BENCHMARK(scene8_frame);
BENCHMARK(scene4_ring_cells);
BENCHMARK(dithered_expansion);
BENCHMARK(expansion_under_picture);
BENCHMARK(white_flash);
BENCHMARK(scene5_swapped_copy);
BENCHMARK(scene6_tunnel);
BENCHMARK(scene8_tower);

}  // namespace
