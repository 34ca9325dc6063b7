// The main of every benchmark program: runs the benchmarks it was linked with
// beside "frame_copy" (one plain copy of a 256000-byte frame) and, after the
// usual table, prints each benchmark's time as a ratio to that copy.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFrameBytes = 256000;

void frame_copy(benchmark::State& state) {
    static std::vector<std::uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(frame_copy);

// Keeps every run's time per iteration; prints the table as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    void print_ratios() const {
        double copy = 0;
        for (const auto& [name, time] : times_)
            if (name == "frame_copy") copy = time;
        if (copy <= 0) return;
        std::printf("\nratio to one 256000-byte frame copy (%.1f us):\n", copy / 1000.0);
        for (const auto& [name, time] : times_)
            std::printf("  %-48s %8.3f\n", name.c_str(), time / copy);
    }

private:
    std::vector<std::pair<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
