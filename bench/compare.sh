#!/usr/bin/env bash
# Side-by-side benchmark of another revision against this tree:
#
#   bench/compare.sh [--rounds N] [--core C] [--runs R] [--seconds S] [--filter TEXT]... [--path P] [--native-only] REV
#
# REV is checked out in its own worktree under build/compare/, with this tree's benchmark programs
# (bench/) laid over its own so that both sides run the same workloads the same way; only the engine
# differs. Both are built natively and for 32-bit Windows; then, workload by workload, the two harnesses
# run one after the other on one processor core, in alternating order, for N rounds. The table gives per
# workload the median of the rounds for REV and for this tree, and REV's figure divided by this tree's
# (above 1: this tree is faster). The 32-bit programs run under wine. --path scalar|sse2|avx2 has both
# harnesses set the processor flags of that evaluation path (an engine without such paths runs as always).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

rounds=5
core=2
runs=5
seconds=0.05
filters=()
path_args=()
native_only=0
rev=
while [[ $# -gt 0 ]]; do
    case "$1" in
        --rounds) rounds=$2; shift 2 ;;
        --core) core=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --filter) filters+=(--filter "$2"); shift 2 ;;
        --path) path_args=(--path "$2"); shift 2 ;;
        --native-only) native_only=1; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) rev=$1; shift ;;
    esac
done
[[ -n "$rev" ]] || { sed -n '2,12p' "$0" >&2; exit 2; }

sha=$(git rev-parse --verify "$rev^{commit}")
short=${sha:0:7}
other="$ROOT/build/compare/$short"
jobs=${JOBS:-6}
presets=(native)
[[ $native_only == 1 ]] || presets+=(win32)

if [[ ! -d "$other/.git" && ! -f "$other/.git" ]]; then
    mkdir -p "$ROOT/build/compare"
    git worktree add --detach "$other" "$sha" >/dev/null
fi
# The same benchmark programs on both sides.
rm -rf "$other/bench"
cp -r "$ROOT/bench" "$other/bench"

build() {
    local tree=$1 preset=$2
    (cd "$tree" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j"$jobs" --target vorbix-bench-harness >/dev/null) ||
        { echo "build of $preset in $tree failed" >&2; exit 1; }
}
for preset in "${presets[@]}"; do
    echo "building $preset: $short and this tree" >&2
    build "$other" "$preset"
    build "$ROOT" "$preset"
done

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One wine prefix for both sides; its server stays up for the whole comparison.
export WINEPREFIX="$ROOT/build/win32/wineprefix"
wine_up=0

harness() {
    local tree=$1 preset=$2
    shift 2
    if [[ $preset == native ]]; then
        taskset -c "$core" "$tree/build/native/bench/vorbix-bench-harness" "$@"
    else
        if [[ $wine_up == 0 ]]; then
            taskset -c "$core" wineserver -p || true
            wine_up=1
        fi
        taskset -c "$core" "$ROOT/cmake/wine-run.sh" "$tree/build/win32/bench/vorbix-bench-harness.exe" "$@" | tr -d '\r'
    fi
}

# Workload by workload, the two sides one after the other (in turn which goes first), so that whatever
# else the machine is doing meets both alike.
for preset in "${presets[@]}"; do
    mapfile -t workloads < <(harness "$ROOT" "$preset" --list "${filters[@]}")
    for ((round = 1; round <= rounds; round++)); do
        echo "$preset round $round of $rounds" >&2
        for workload in "${workloads[@]}"; do
            args=(--tsv --runs "$runs" --seconds "$seconds" "${path_args[@]}" --filter "$workload")
            if ((round % 2)); then
                harness "$other" "$preset" "${args[@]}" >>"$results/$preset.old"
                harness "$ROOT" "$preset" "${args[@]}" >>"$results/$preset.new"
            else
                harness "$ROOT" "$preset" "${args[@]}" >>"$results/$preset.new"
                harness "$other" "$preset" "${args[@]}" >>"$results/$preset.old"
            fi
        done
    done
done
[[ $wine_up == 0 ]] || wineserver -k || true

echo "# bench/compare.sh $rev: $short against $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!bench' || echo ' (with uncommitted changes)'), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "# $rounds rounds on core $core${path_args[1]:+, path ${path_args[1]}}, medians; ratio = $short / this tree"
for preset in "${presets[@]}"; do
    echo
    echo "## $preset"
    awk -F'\t' -v old="$short" '
        function median(list,   n, a, i, j, t) {
            n = split(list, a, " ")
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        FNR == 1 { side = FILENAME ~ /\.old$/ ? "old" : "new" }
        {
            if (!($1 in unit)) { order[++count] = $1; unit[$1] = $3 }
            values[side, $1] = values[side, $1] " " $2
        }
        END {
            printf "%-24s %10s %10s %8s  %s\n", "workload", old, "this tree", "ratio", "unit"
            for (k = 1; k <= count; k++) {
                name = order[k]
                a = median(values["old", name]); b = median(values["new", name])
                printf "%-24s %10.2f %10.2f %7.2fx  %s\n", name, a, b, (b > 0 ? a / b : 0), unit[name]
            }
        }' "$results/$preset.old" "$results/$preset.new"
done
