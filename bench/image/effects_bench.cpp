// Each whole-frame effect on the shared buffers, as the scenes call it. The
// shared main prints every time as a ratio to one plain frame copy; the aim is
// at most 2 for each.
#include "image/image.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Pictures with every byte value, so no clamp is taken or skipped throughout.
void fill_inputs() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int i = 0; i < kFrameBytes; ++i) {
        frame_bytes(g_frame)[i] = std::uint8_t(i * 7);
        frame_bytes(g_prev_frame)[i] = std::uint8_t(i * 13 + 5);
        frame_bytes(g_scratch)[i] = std::uint8_t(i * 3 + 1);
    }
    std::memcpy(g_texture, g_scratch.pixels, kFrameBytes);
}

template <typename Effect>
void run(benchmark::State& state, Effect effect) {
    fill_inputs();
    for (auto _ : state) {
        effect();
        benchmark::ClobberMemory();
    }
}

void fade_buffer_100(benchmark::State& state) {
    run(state, [] { fade_buffer(100, g_frame.pixels); });
}
void fade_buffer_255(benchmark::State& state) {
    run(state, [] { fade_buffer(255, g_scratch.pixels); });
}
void noisy_copy_texture(benchmark::State& state) {
    run(state, [] { noisy_copy(g_texture, g_scratch.pixels); });
}
void add_to_frame_scratch(benchmark::State& state) {
    run(state, [] { add_to_frame(g_scratch.pixels); });
}
void save_prev(benchmark::State& state) {
    run(state, [] { save_prev_frame(); });
}
// The trail as every blurring scene runs it: the blend and the save in one pass.
void blend_prev_and_save(benchmark::State& state) {
    run(state, [] { blend_with_prev_and_save(); });
}

BENCHMARK(fade_buffer_100);
BENCHMARK(fade_buffer_255);
BENCHMARK(noisy_copy_texture);
BENCHMARK(add_to_frame_scratch);
BENCHMARK(save_prev);
BENCHMARK(blend_prev_and_save);

}  // namespace
