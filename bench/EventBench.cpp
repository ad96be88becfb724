// Event cost: the kit rendering 512-frame blocks with 11, 1,000 and 10,000 notes each. Eleven notes (one
// per voice) already keep every voice sounding, so the cost of one event is the block's time beyond that
// block's, divided by the events beyond its eleven. A linear queue keeps the figure per event the same at
// 10,000 as at 1,000. Each figure is the fastest of seven runs of 0.2 s: the differences between blocks are
// small against the block, and the fastest run is the one least disturbed by other work on the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/EventFlood.h"
#include "drumkit/KitParameters.h"

namespace {
constexpr int kBlockSize = 512;

volatile double sink;

double SecondsPerBlock(CEventFloodKit& kit) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 5; ++i) kit.RenderBlock();  // warm up: the queues reach their size
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        long blocks = 0;
        const auto start = Clock::now();
        double elapsed = 0.0;
        do {
            kit.RenderBlock();
            sink = kit.Checksum();
            ++blocks;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.2);
        runs.push_back(elapsed / blocks);
    }
    return *std::min_element(runs.begin(), runs.end());
}
}  // namespace

int main() {
    using Arrival = CEventFloodKit::Arrival;
    CEventFloodKit sounding(kBlockSize, kKitVoiceCount, Arrival::InTimeOrder);
    const double soundingBlock = SecondsPerBlock(sounding);
    std::printf("Events/%-5d %-20s %10.2f us/block\n", kKitVoiceCount, "one per voice", soundingBlock * 1e6);
    for (Arrival arrival : {Arrival::InTimeOrder, Arrival::Shuffled}) {
        for (int events : {1000, 10000}) {
            CEventFloodKit kit(kBlockSize, events, arrival);
            const double block = SecondsPerBlock(kit);
            std::printf("Events/%-5d %-20s %10.2f us/block %8.1f ns/event\n", events,
                        arrival == Arrival::InTimeOrder ? "in time order" : "shuffled", block * 1e6,
                        (block - soundingBlock) * 1e9 / (events - kKitVoiceCount));
        }
    }
    return 0;
}
