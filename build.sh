#!/usr/bin/env bash
# One entry point for everything: ./build.sh demo | test | torture | build | bench | clean
#   demo   builds everything, renders the demo beat and takes the editor screenshots (Windows and Linux)
#   test   builds the native, win32 and win64 presets and runs every test, Windows ones under wine
#   torture  builds the three presets and puts each plug-in through the full form of vorbix-host stress
#   build  builds the three presets without testing
#   bench  builds and runs the benchmarks, natively and under wine;
#          bench --against REV compares them side by side with another revision (bench/compare.sh)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
PRESETS=(native win32 win64)
JOBS=$(nproc 2>/dev/null || echo 2)

# Debian packages the build needs; wine32 comes from the i386 architecture.
PACKAGES=(cmake make g++ gcc pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev zlib1g-dev
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
          libz-mingw-w64-dev wine wine64 wine32:i386 xvfb xauth libcairo2-dev fonts-dejavu-core libxcb1-dev
          clang libclang-rt-14-dev libx11-dev)

missing_packages() {
    local p status
    for p in "${PACKAGES[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || echo "$p"
    done
}

ensure_packages() {
    local missing need_i386=0
    missing=$(missing_packages)
    [[ -z "$missing" ]] && return 0
    if ! dpkg --print-foreign-architectures | grep -qx i386; then need_i386=1; fi
    local install_line="apt-get update && apt-get install -y --no-install-recommends $(echo $missing)"
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing Debian packages. As root, run:" >&2
        [[ $need_i386 -eq 1 ]] && echo "  dpkg --add-architecture i386" >&2
        echo "  $install_line" >&2
        exit 1
    fi
    echo "Installing Debian packages: $(echo $missing)"
    [[ $need_i386 -eq 1 ]] && dpkg --add-architecture i386
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

configure() {
    local preset=$1
    if [[ ! -f build/$preset/CMakeCache.txt ]]; then
        cmake --preset "$preset" >/dev/null
    fi
}

build_preset() {
    local preset=$1
    configure "$preset"
    cmake --build --preset "$preset" -j "$JOBS" -- --no-print-directory >build/$preset.build.log 2>&1 || {
        cat build/$preset.build.log >&2
        echo "build of $preset failed" >&2
        exit 1
    }
}

# Windows tests need an X display for their windows; Xvfb gives them one.
# Wine's helper processes are stopped before the display goes, so none of them complains about a lost X server.
# Stages that run side by side (the Windows tests and the sanitizer presets) each get a display of their own:
# XVFB_FIRST is where the search for a free display number starts, and only the wine prefixes named in
# WINE_PREFIXES are stopped, so one stage never takes down another's wine server.
# -noreset: by default the server resets whenever its last client leaves, and a test connecting during
# that reset is refused or cut off (a cut-off connection is a SIGPIPE); tests come and go all the time.
with_display() {
    if [[ -n "${DISPLAY:-}" ]]; then
        "$@"
    else
        xvfb-run -a -n "${XVFB_FIRST:-99}" -s "-screen 0 1280x1024x24 -noreset" bash -c '
            "$@"; rc=$?
            for prefix in ${WINE_PREFIXES:-build/*/wineprefix}; do
                [[ -d $prefix ]] && WINEPREFIX=$PWD/$prefix wineserver -k 2>/dev/null
            done
            exit $rc' with_display "$@"
    fi
}

run_tests() {
    local preset=$1
    local log=build/$preset.test.log rc=0
    local first
    case "$preset" in
        native) first=110 ;; win32) first=120 ;; win64) first=130 ;; asan) first=140 ;; tsan) first=150 ;;
        *) first=160 ;;
    esac
    XVFB_FIRST=$first WINE_PREFIXES=build/$preset/wineprefix with_display ctest --preset "$preset" >"$log" 2>&1 ||
        rc=$?
    # ctest closes with "N% tests passed, F tests failed out of T".
    local line total failed
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
    if [[ -z "$line" ]]; then
        cat "$log"
        SUMMARY+=("$preset: 0 passed, 1 failed")
        return 1
    fi
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
    total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
    echo "$preset: $line"
    if [[ $rc -ne 0 ]]; then
        tail -n 200 "$log"
        echo "(full log: $log)"
    fi
    SUMMARY+=("$preset: $((total - failed)) passed, $failed failed")
    return $rc
}

# The full torture: natively on the .so, under wine on both DLLs.
torture() {
    local status=0 start
    start=$SECONDS
    build/native/tools/vorbix-host/vorbix-host stress build/native/plugin/ZLVorbix.so || status=1
    echo "torture native: $((SECONDS - start)) s"
    for p in win32 win64; do
        start=$SECONDS
        cmake/wine-run.sh build/$p/tools/vorbix-host/vorbix-host.exe stress build/$p/plugin/ZLVorbix.dll || status=1
        echo "torture $p: $((SECONDS - start)) s"
    done
    return $status
}

# stage NAME COMMAND...: runs one stage of the test run and prints how long it took.
stage() {
    local name=$1 start rc=0
    shift
    start=$(date +%s)
    "$@" || rc=$?
    echo "stage $name: $(( $(date +%s) - start )) s$([[ $rc -ne 0 ]] && echo ', FAILED')"
    return $rc
}

# The sanitizer presets (the whole native suite under address + undefined-behaviour and thread sanitizers)
# and the fuzzers need no wine and no display; they run beside the Windows tests, one after the other, with
# their output kept until the end so the two streams do not mix.
checked_presets() {
    local status=0 p
    for p in asan tsan fuzz; do
        stage "build $p" build_preset "$p" || { status=1; continue; }
        stage "test $p" run_tests "$p" || status=1
    done
    printf '%s\n' "${SUMMARY[@]}" >build/checked.summary
    return $status
}

cmd=${1:-}
case "$cmd" in
    test)
        ensure_packages
        SUMMARY=()
        status=0
        started=$(date +%s)
        for p in "${PRESETS[@]}"; do stage "build $p" build_preset "$p"; done
        mkdir -p build
        rm -f build/checked.summary
        checked_presets >build/checked.log 2>&1 &
        checked=$!
        for p in "${PRESETS[@]}"; do stage "test $p" run_tests "$p" || status=1; done
        wait $checked || status=1
        cat build/checked.log
        [[ -f build/checked.summary ]] && mapfile -t -O ${#SUMMARY[@]} SUMMARY <build/checked.summary
        echo
        printf '%s\n' "${SUMMARY[@]}"
        echo "total: $(( $(date +%s) - started )) s"
        exit $status
        ;;
    torture)
        ensure_packages
        for p in "${PRESETS[@]}"; do build_preset "$p"; done
        # with_display may start a new shell under Xvfb, which knows no functions of this one.
        with_display bash -c "$(declare -f torture); torture"
        ;;
    build)
        ensure_packages
        for p in "${PRESETS[@]}"; do build_preset "$p"; done
        echo "built: ${PRESETS[*]} (in build/)"
        ;;
    demo)
        ensure_packages
        for p in "${PRESETS[@]}"; do build_preset "$p"; done
        if [[ -x tools/demo.sh ]]; then
            with_display tools/demo.sh
        else
            echo "built:"
            find build/native build/win32 build/win64 -maxdepth 3 -type f \
                \( -name '*.exe' -o -name '*.dll' -o -name '*.so' -o -perm -u+x \) \
                -not -path '*/CMakeFiles/*' -not -path '*/wineprefix/*' -not -path '*/_deps/*' | sort
        fi
        ;;
    bench)
        ensure_packages
        if [[ "${2:-}" == --against ]]; then
            [[ -n "${3:-}" ]] || { echo "usage: ./build.sh bench --against REV [compare.sh options]" >&2; exit 2; }
            with_display bench/compare.sh "${@:4}" "$3"
        else
            for p in "${PRESETS[@]}"; do build_preset "$p"; done
            with_display bench/run.sh
        fi
        ;;
    clean)
        rm -rf build out
        ;;
    *)
        echo "usage: ./build.sh demo | test | torture | build | bench | clean" >&2
        exit 2
        ;;
esac
