#!/usr/bin/env bash
# Renders the demo beat to out/demo.wav and prints its path; ./build.sh demo runs it after building.
# VORBIX_RENDER names another vorbix-render binary (the default is the native build's).
set -euo pipefail
cd "$(dirname "$0")/.."

renderer=${VORBIX_RENDER:-build/native/tools/vorbix-render/vorbix-render}
beat=tools/demo/demo-beat.txt
out=out/demo.wav

if [[ ! -x $renderer ]]; then
    echo "demo: $renderer is not built (run ./build.sh build first)" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
"$renderer" --events "$beat" --out "$out"
echo "$(pwd)/$out"
