// present_frame in each display format, against one frame copy.

#include <benchmark/benchmark.h>

#include "tests/support/platform_reset.h"
#include "shell/shell_internal.h"

namespace {

void set_up(OutputFormat format) {
    static bool ready = false;
    // Google Benchmark may call present several times per format, so this flag limits the platform
    // reset to the first call.
    if (!ready) {
        platform_reset_for_tests();
        ready = true;
    }
    if (format == kFormatGrey) {
        init_grey_output();
    } else {
        DisplayRecord record{};
        vbe_detect();
        vbe_set_mode(320, 200, format, &record);
        g_screen = record.linear_address;
    }
    g_out_format = format;
    // Unsigned wrap-around is intended: the odd multiplier gives each pixel a different value, 0
    // for pixel 0 and 2654435761 for pixel 1.
    for (int i = 0; i < kFramePixels; ++i) g_frame.pixels[i] = static_cast<std::uint32_t>(i) * 2654435761u;
}

void present(benchmark::State& state) {
    // The argument is cast unchanged, so each Arg registered below must be an OutputFormat value.
    set_up(static_cast<OutputFormat>(state.range(0)));
    for (auto _ : state) {
        present_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(present)->ArgName("bits")->Arg(32)->Arg(24)->Arg(16)->Arg(15)->Arg(8);

}  // namespace
