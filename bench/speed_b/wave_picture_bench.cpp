// Scene 8's picture layer: the full-screen picture darkened row by row along
// its wave and added to the frame. The shared main prints its time as a ratio
// to one frame copy.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "image/image.h"
#include "scenes/scene8.h"

namespace {

void wave_picture(benchmark::State& state) {
    for (int i = 0; i < kFramePixels; ++i) g_texture[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    float phase = 0.0f;
    for (auto _ : state) {
        add_wave_picture(g_texture, phase);
        phase += 0.007f;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(wave_picture);

}  // namespace
