// What the window does at each scan-out that shows a new picture: read the
// picture out of the video memory, then scale it to the window, for each
// filter at the default window (960x720) and a full 1280x1024 screen.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host/picture_scaler.h"
#include "tests/support/platform_reset.h"
#include "platform/video/adapter.h"
#include "shell/shell_internal.h"

namespace {

void monitor_picture(benchmark::State& state) {
    platform_reset_for_tests();
    DisplayRecord record{};
    vbe_detect();
    vbe_set_mode(320, 200, static_cast<int>(state.range(0)), &record);
    MonitorPicture picture;
    for (auto _ : state) {
        adapter_monitor_picture(&picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}
BENCHMARK(monitor_picture)->ArgName("bits")->Arg(32)->Arg(16);

void scale(benchmark::State& state) {
    const auto filter = static_cast<ScaleFilter>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = width * 3 / 4;
    std::vector<std::uint32_t> picture(320 * 200);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) >> 8;
    std::vector<std::uint8_t> window(static_cast<std::size_t>(width) * height * 4);
    PictureScaler scaler(320, 200, width, height, filter);
    for (auto _ : state) {
        scaler.scale(picture.data(), window.data(), width * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(scale)
    ->ArgNames({"filter", "width"})
    ->ArgsProduct({{static_cast<int>(ScaleFilter::nearest), static_cast<int>(ScaleFilter::sharp),
                    static_cast<int>(ScaleFilter::linear)},
                   {960, 1280}});

}  // namespace
