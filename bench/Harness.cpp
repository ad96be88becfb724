// Plain benchmark harness with the same figures, for builds where Google Benchmark is not available
// (the Windows programs run under wine). Each figure is the median of seven timed runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/Workloads.h"
#include "drumkit/KitParameters.h"

namespace {

volatile double sink;

// Seconds per block: the median of seven runs of about 0.2 s each.
double SecondsPerBlock(const std::function<void()>& renderBlock) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 50; ++i) renderBlock();  // warm up
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        long blocks = 0;
        const auto start = Clock::now();
        double elapsed = 0.0;
        do {
            for (int i = 0; i < 64; ++i) renderBlock();
            blocks += 64;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.2);
        runs.push_back(elapsed / blocks);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void Print(const std::string& name, int blockSize, double secondsPerBlock) {
    const double nsPerSample = secondsPerBlock * 1e9 / blockSize;
    const double realtime = blockSize / (secondsPerBlock * kBenchSampleRate);
    std::printf("%-28s %10.2f ns/sample %10.1f x_realtime\n", name.c_str(), nsPerSample, realtime);
}

}  // namespace

int main() {
    for (int v = 0; v < kKitVoiceCount; ++v) {
        CBenchKit kit(512);
        const double seconds = SecondsPerBlock([&] {
            kit.RenderVoiceBlock(v);
            sink = kit.Checksum();
        });
        Print(std::string("Voice/") + BenchVoiceName(v), 512, seconds);
    }
    for (int blockSize : {64, 512}) {
        CBenchKit kit(blockSize);
        const double seconds = SecondsPerBlock([&] {
            kit.RenderKitBlock(true);
            sink = kit.Checksum();
        });
        Print("Kit/AllSounding/" + std::to_string(blockSize), blockSize, seconds);
    }
    CBenchKit idle(512);
    const double seconds = SecondsPerBlock([&] {
        idle.RenderKitBlock(false);
        sink = idle.Checksum();
    });
    Print("Kit/Idle", 512, seconds);
    return 0;
}
