#!/usr/bin/env bash
# Renders the demo beat to out/demo.wav and prints its path; ./build.sh demo runs it after building.
# It plays through the product: the 32-bit plug-in in vorbix-host under wine. VORBIX_HOST and VORBIX_PLUGIN
# name other builds of the two (the defaults are the win32 build's).
set -euo pipefail
cd "$(dirname "$0")/.."

host=${VORBIX_HOST:-build/win32/tools/vorbix-host/vorbix-host.exe}
plugin=${VORBIX_PLUGIN:-build/win32/plugin/ZLVorbix.dll}
beat=tools/demo/demo-beat.txt
out=out/demo.wav

for built in "$host" "$plugin"; do
    if [[ ! -f $built ]]; then
        echo "demo: $built is not built (run ./build.sh build first)" >&2
        exit 1
    fi
done
mkdir -p "$(dirname "$out")"
cmake/wine-run.sh "$host" render "$plugin" --events "$beat" --out "$out"
echo "$(pwd)/$out"
