// Plain benchmark harness with the same figures, for builds where Google Benchmark is not available
// (the Windows programs run under wine). Each figure is the fastest of several timed runs: on a shared
// machine that is the run least disturbed by other work. Natively the runs are timed in the thread's own
// processor time, so time given to other processes on the same core is not counted.
//
//   vorbix-bench-harness [--filter TEXT]... [--runs N] [--seconds S] [--path scalar|sse2|avx2] [--tsv] [--list]
//
// --filter keeps the workloads whose name contains TEXT (any of several); --path sets the processor flags
// the voices choose their evaluation from (scalar: none; sse2: the SSE2 generation; avx2: all the processor
// has); --tsv prints "name<TAB>value<TAB>unit" lines for scripts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <time.h>
#endif

#include "bench/Workloads.h"
#include "voice/CpuFeatures.h"

namespace {

volatile double sink;

struct Options {
    std::vector<std::string> filters;
    int runs = 9;
    double seconds = 0.1;
    std::string path;
    bool tsv = false;
    bool list = false;
};

// Seconds since some start: the thread's processor time where the system keeps it finely, else wall time.
double Now() {
#if !defined(_WIN32)
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
#else
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// Seconds per block: the fastest of `runs` runs of about `seconds` each.
double SecondsPerBlock(const CBenchWorkload& workload, const Options& options) {
    CBenchKit kit(workload.blockSize);
    const auto renderBlock = [&] {
        workload.renderBlock(kit);
        sink = kit.Checksum();
    };
    for (int i = 0; i < 50; ++i) renderBlock();  // warm up
    double fastest = 0.0;
    for (int run = 0; run < options.runs; ++run) {
        long blocks = 0;
        const double start = Now();
        double elapsed = 0.0;
        do {
            for (int i = 0; i < 16; ++i) renderBlock();
            blocks += 16;
            elapsed = Now() - start;
        } while (elapsed < options.seconds);
        const double perBlock = elapsed / blocks;
        if (run == 0 || perBlock < fastest) fastest = perBlock;
    }
    return fastest;
}

void Print(const CBenchWorkload& workload, double secondsPerBlock, bool tsv) {
    const double nsPerUnit = secondsPerBlock * 1e9 / workload.unitsPerBlock;
    const std::string unit = workload.unit;
    if (tsv) {
        std::printf("%s\t%.4f\tns/%s\n", workload.name.c_str(), nsPerUnit, unit.c_str());
    } else if (unit == "sample") {
        const double realtime = workload.blockSize / (secondsPerBlock * kBenchSampleRate);
        std::printf("%-28s %10.2f ns/sample %10.1f x_realtime\n", workload.name.c_str(), nsPerUnit, realtime);
    } else {
        std::printf("%-28s %10.2f ns/%s\n", workload.name.c_str(), nsPerUnit, unit.c_str());
    }
    std::fflush(stdout);
}

bool Selected(const CBenchWorkload& workload, const Options& options) {
    if (options.filters.empty()) return true;
    for (const std::string& filter : options.filters)
        if (workload.name.find(filter) != std::string::npos) return true;
    return false;
}

// The flags each path name stands for; false for a name this processor cannot run.
bool SelectPath(const std::string& path) {
    const int32_t detected = DetectCpuFlags();
    const int32_t sse2Generation = detected & (CpuMMX | CpuSSE | CpuSSE2 | Cpu3DNow);
    if (path == "scalar") {
        SetCpuFlags(0);
    } else if (path == "sse2") {
        if (!(detected & CpuSSE2)) return false;
        SetCpuFlags(sse2Generation);
    } else if (path == "avx2") {
        if (detected == sse2Generation) return false;  // nothing wider than SSE2 detected
        SetCpuFlags(detected);
    } else {
        return false;
    }
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--filter" && hasValue) {
            options->filters.push_back(argv[++i]);
        } else if (arg == "--runs" && hasValue) {
            options->runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && hasValue) {
            options->seconds = std::atof(argv[++i]);
        } else if (arg == "--path" && hasValue) {
            options->path = argv[++i];
        } else if (arg == "--tsv") {
            options->tsv = true;
        } else if (arg == "--list") {
            options->list = true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: vorbix-bench-harness [--filter TEXT]... [--runs N] [--seconds S] "
                     "[--path scalar|sse2|avx2] [--tsv] [--list]\n");
        return 2;
    }
    if (!options.path.empty() && !SelectPath(options.path)) {
        std::fprintf(stderr, "path %s is not available on this processor\n", options.path.c_str());
        return 1;
    }
    for (const CBenchWorkload& workload : BenchWorkloads()) {
        if (!Selected(workload, options)) continue;
        if (options.list)
            std::printf("%s\n", workload.name.c_str());
        else
            Print(workload, SecondsPerBlock(workload, options), options.tsv);
    }
    return 0;
}
