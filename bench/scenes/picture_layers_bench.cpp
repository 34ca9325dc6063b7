// The layers that scenes 6 and 8 add over their meshes: scene 8's full-screen
// picture darkened row by row along its wave, and scene 6's ten pulsing bars.
// The shared main prints each time as a ratio to one frame copy.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/engine.h"
#include "image/image.h"
#include "scenes/scene6_internal.h"
#include "scenes/scene8_internal.h"

namespace {

// The picture with its bands, the trail's blend and save and the darkening,
// as scene 8 runs them in one pass.
void wave_picture(benchmark::State& state) {
    for (int i = 0; i < kFramePixels; ++i) g_texture[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    float phase = 0.0f;
    for (auto _ : state) {
        add_wave_picture_to_trail(g_texture, phase, 40);
        phase += 0.007f;
        benchmark::ClobberMemory();
    }
}

void pulsing_bars(benchmark::State& state) {
    float phase = 0.0f;
    for (auto _ : state) {
        draw_bands(phase);
        phase += 0.03f;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(wave_picture);
BENCHMARK(pulsing_bars);

}  // namespace
