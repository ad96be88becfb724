#!/usr/bin/env bash
# Runs every benchmark: Google Benchmark natively, then the plain harness natively and under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== native, Google Benchmark"
build/native/bench/vorbix-bench --benchmark_min_time=0.5 --benchmark_counters_tabular=true
for preset in native win32 win64; do
    echo "== $preset, harness"
    if [[ $preset == native ]]; then
        build/native/bench/vorbix-bench-harness
    else
        cmake/wine-run.sh build/$preset/bench/vorbix-bench-harness.exe
    fi
done
for preset in native win32 win64; do
    echo "== $preset, event cost"
    if [[ $preset == native ]]; then
        build/native/bench/vorbix-bench-events
    else
        cmake/wine-run.sh build/$preset/bench/vorbix-bench-events.exe
    fi
done
