#!/usr/bin/env bash
# Renders the demo beat to out/demo.wav, a General MIDI drum file to out/gm-groove.wav and screenshots of the
# editor to out/editor.png (the DLL under wine) and out/editor-linux.png (the .so on X11), and prints their
# paths; ./build.sh demo runs it after building.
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
# A drum track as a sequencer saves it (General MIDI notes on channel 10), mapped onto the kit's voices.
# At Level 100 % the kit peaks above full scale; the gain keeps the 24-bit file from clipping.
cmake/wine-run.sh "$host" render "$plugin" --midi tools/demo/gm-groove.mid --note-map gm --gain -12 \
    --out out/gm-groove.wav
echo "$(pwd)/out/gm-groove.wav"
# The editor as a host opens it, saved as a screenshot (needs a display: build.sh runs this under xvfb-run).
cmake/wine-run.sh "$host" editor "$plugin" --shot out/editor.png >/dev/null
echo "$(pwd)/out/editor.png"

# The same editor on Linux: the native host and plug-in, on the same display.
linux_host=${VORBIX_LINUX_HOST:-build/native/tools/vorbix-host/vorbix-host}
linux_plugin=${VORBIX_LINUX_PLUGIN:-build/native/plugin/ZLVorbix.so}
"$linux_host" editor "$linux_plugin" --shot out/editor-linux.png >/dev/null
echo "$(pwd)/out/editor-linux.png"
