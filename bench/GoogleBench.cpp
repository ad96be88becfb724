// Google Benchmark program: per-voice cost per sample, whole-kit real-time factor, idle kit.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Workloads.h"
#include "drumkit/KitParameters.h"

namespace {

// Reports seconds per sample (printed with an SI prefix, e.g. "300n") and the real-time factor at 44.1 kHz.
void Report(benchmark::State& state, int blockSize) {
    const double frames = static_cast<double>(state.iterations()) * blockSize;
    state.counters["x_realtime"] = benchmark::Counter(frames / kBenchSampleRate, benchmark::Counter::kIsRate);
    state.counters["time_per_sample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Voice(benchmark::State& state, int voice) {
    CBenchKit kit(512);
    for (auto _ : state) {
        kit.RenderVoiceBlock(voice);
        benchmark::DoNotOptimize(kit.Checksum());
    }
    Report(state, 512);
}

void KitSounding(benchmark::State& state) {
    const int blockSize = static_cast<int>(state.range(0));
    CBenchKit kit(blockSize);
    for (auto _ : state) {
        kit.RenderKitBlock(true);
        benchmark::DoNotOptimize(kit.Checksum());
    }
    Report(state, blockSize);
}

void KitIdle(benchmark::State& state) {
    CBenchKit kit(512);
    for (auto _ : state) {
        kit.RenderKitBlock(false);
        benchmark::DoNotOptimize(kit.Checksum());
    }
    Report(state, 512);
}

int RegisterAll() {
    for (int v = 0; v < kKitVoiceCount; ++v)
        benchmark::RegisterBenchmark((std::string("Voice/") + BenchVoiceName(v)).c_str(), Voice, v);
    benchmark::RegisterBenchmark("Kit/AllSounding", KitSounding)->Arg(64)->Arg(512);
    benchmark::RegisterBenchmark("Kit/Idle", KitIdle);
    return 0;
}
const int registered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();
