// Google Benchmark program: per-voice cost per sample, whole-kit real-time factor, idle kit, cost per event.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Workloads.h"

namespace {

// Per sample: seconds per sample (printed with an SI prefix, e.g. "300n") and the real-time factor at
// 44.1 kHz. Per event: seconds per event.
void Report(benchmark::State& state, const CBenchWorkload& workload) {
    const double units = static_cast<double>(state.iterations()) * workload.unitsPerBlock;
    const std::string unit = workload.unit;
    state.counters["time_per_" + unit] =
        benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (unit == "sample")
        state.counters["x_realtime"] = benchmark::Counter(units / kBenchSampleRate, benchmark::Counter::kIsRate);
}

void Run(benchmark::State& state, const CBenchWorkload& workload) {
    CBenchKit kit(workload.blockSize);
    for (auto _ : state) {
        workload.renderBlock(kit);
        benchmark::DoNotOptimize(kit.Checksum());
    }
    Report(state, workload);
}

int RegisterAll() {
    for (const CBenchWorkload& workload : BenchWorkloads())
        benchmark::RegisterBenchmark(workload.name.c_str(), Run, workload);
    return 0;
}
const int registered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();
