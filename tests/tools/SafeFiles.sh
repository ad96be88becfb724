#!/usr/bin/env bash
# vorbix-render and vorbix-host render against hostile outputs and inputs, each case with the file system
# checked afterwards: devices, FIFOs, symbolic links, an output that is an input, a full disk, signals,
# endless inputs, too long renders; and the messages a person meets first.
# Usage: SafeFiles.sh RENDER HOST PLUGIN WORKDIR
set -uo pipefail
render=$1 host=$2 plugin=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
no_parts() { local left; left=$(find "${@:-.}" -name '*.part' 2>/dev/null); [[ -z $left ]] || fail "left behind: $left"; }
# run NAME EXPECTED-STATUS COMMAND...: runs it, keeps stderr in NAME.err
run() {
    local name=$1 want=$2; shift 2
    "$@" >"$name.out" 2>"$name.err"; local rc=$?
    [[ $rc -eq $want ]] || fail "$name: exit $rc, expected $want: $(cat "$name.err")"
}
says() { grep -qF -- "$2" "$1.err" || fail "$1: no \"$2\" in: $(cat "$1.err")"; }

printf '0 trigger 0\n0 trigger 9\n2000 note 38\n' >beat.txt
frames=20000 wav_bytes=$((44 + 20000 * 4))

# A device is written in place, never replaced; a write error on it is an error.
run devnull 0 "$render" --events beat.txt --frames $frames --out /dev/null --bits 16
[[ -c /dev/null ]] || fail "/dev/null is no longer a character device"
run devfull 1 "$render" --events beat.txt --frames $frames --out /dev/full --bits 16
says devfull "/dev/full: cannot write"
[[ -c /dev/full ]] || fail "/dev/full is no longer a character device"

# A FIFO stays a FIFO and its reader gets the whole file.
mkfifo pipe
cat pipe >from-pipe.wav &
reader=$!
run fifo 0 "$render" --events beat.txt --frames $frames --out pipe --bits 16
wait $reader
[[ -p pipe ]] || fail "the FIFO was replaced"
[[ $(stat -c %s from-pipe.wav) -eq $wav_bytes ]] || fail "the FIFO's reader got $(stat -c %s from-pipe.wav) bytes"

# A symbolic link is followed: the link stays, its target (in another folder) is replaced.
mkdir -p elsewhere && echo old >elsewhere/take.wav && ln -s elsewhere/take.wav link.wav
run symlink 0 "$render" --events beat.txt --frames $frames --out link.wav --bits 16
[[ -L link.wav ]] || fail "the symbolic link was replaced"
[[ $(head -c 4 elsewhere/take.wav) == RIFF && $(stat -c %s elsewhere/take.wav) -eq $wav_bytes ]] ||
    fail "the link's target was not rewritten"
no_parts . elsewhere

# An output that is an input is refused, under its own name and through a link; the script is untouched.
cp beat.txt keep.txt && ln -s beat.txt beat-link.txt
run same 1 "$render" --events beat.txt --out beat.txt
says same "beat.txt: is the input beat.txt"
run same-link 1 "$render" --events beat.txt --out beat-link.txt
run same-host 1 "$host" render "$plugin" --events beat.txt --raw-f64 beat.txt
cmp -s beat.txt keep.txt || fail "the script was changed"
no_parts

# --stems on a disk that fills up halfway: the old mix and old stems stay as they were, no .part remains.
mkdir -p small
if mount -t tmpfs -o size=400k tmpfs small 2>/dev/null; then
    trap 'umount "$work/small" 2>/dev/null' EXIT
    mkdir small/stems && echo old-mix >small/mix.wav && echo old-stem >"small/stems/00-Bass Drum.wav"
    run full-disk 1 "$render" --events beat.txt --frames $frames --out small/mix.wav --bits 16 --stems small/stems
    says full-disk "cannot write"
    [[ $(cat small/mix.wav) == old-mix && $(cat "small/stems/00-Bass Drum.wav") == old-stem ]] ||
        fail "a failed --stems run changed existing files"
    [[ $(ls small/stems | wc -l) -eq 1 ]] || fail "a failed --stems run left new stems: $(ls small/stems)"
    no_parts small
    umount small
else
    echo "note: no tmpfs could be mounted; the full-disk case runs with a file size limit only" >&2
fi
# The same with a write error injected by a file size limit (the mix, raw doubles, is the larger file).
echo old-mix >mix.raw && mkdir -p stems && echo old-stem >"stems/03-Mid Tom.wav"
run write-error 1 bash -c 'trap "" XFSZ; ulimit -f 200; exec "$@"' limit "$render" --events beat.txt \
    --frames $frames --raw-f64 mix.raw --bits 16 --stems stems
[[ $(cat mix.raw) == old-mix && $(cat "stems/03-Mid Tom.wav") == old-stem && $(ls stems | wc -l) -eq 1 ]] ||
    fail "a failed write changed existing files"
no_parts

# SIGINT, SIGTERM and SIGHUP remove the run's .part files and exit with 128 + the signal number.
for signal in INT:130 TERM:143 HUP:129; do
    name=${signal%%:*} want=${signal##*:}
    "$render" --events beat.txt --seconds 20000 --out long.wav --bits 16 2>/dev/null &
    pid=$!
    for _ in $(seq 100); do [[ -n $(find . -name 'long.wav.*.part') ]] && break; sleep 0.05; done
    sleep 0.2
    kill -s "$name" $pid
    wait $pid
    rc=$?
    [[ $rc -eq $want ]] || fail "SIG$name: exit $rc, expected $want"
    [[ ! -e long.wav ]] || fail "SIG$name: long.wav appeared"
    no_parts
done

# Too long renders and endless inputs are refused before anything is written.
printf '0 note 36\n1099511627776 note 38\n' >far.txt
run too-long 1 "$render" --events far.txt --raw-f64 far.raw
says too-long "days of audio"
says too-long "--max-seconds"
[[ ! -e far.raw ]] || fail "a refused render wrote far.raw"
run endless 1 "$render" --events /dev/zero --out zero.wav
says endless "/dev/zero: larger than 64 MiB"
no_parts

# First contact: no arguments, a misspelt option, a MIDI file as a script, a byte-order mark, a missing plug-in.
run no-arguments 2 "$render"
says no-arguments "usage: vorbix-render"
run misspelt 1 "$render" --evnets beat.txt --out x.wav
says misspelt 'unknown option "--evnets" (did you mean --events?); see --help'
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\4\0\377\57\0' >beat.mid
run midi-as-script 1 "$render" --events beat.mid --out x.wav
says midi-as-script "beat.mid: looks like a MIDI file, not an event script; give it with --midi beat.mid"
printf '\357\273\2770 trigger 0\n' >bom.txt
run bom 0 "$render" --events bom.txt --frames 100 --out bom.wav
run missing-plugin 1 "$host" render no-such.so --events beat.txt --out x.wav
says missing-plugin "no-such.so: no such file"
run host-stems 1 "$host" render "$plugin" --events beat.txt --out x.wav --stems stems
says host-stems "render has no --stems"
run host-usage 0 "$host" --help
grep -q -- "--float" host-usage.out && ! grep -q -- "--stems DIR" host-usage.out || fail "host usage: $(cat host-usage.out)"

# Levels: a clipping 16-bit file says so with the remedy; --gain takes it back; settings outside 0..1 are named.
run clips 0 "$render" --events beat.txt --frames $frames --out loud.wav --bits 16 --param "bd level=3"
says clips "samples clipped at full scale, peak +"
says clips "--gain -"
says clips "BD Level=3 lies outside 0..1: peak +"
says clips "wrote loud.wav: 0.5 s of audio, peak +"
remedy=$(grep -o -- '--gain -[0-9]*' clips.err | head -1)
run remedied 0 "$render" --events beat.txt --frames $frames --out quiet.wav --bits 16 --param "bd level=3" $remedy
grep -q "clipped" remedied.err && fail "still clipping after $remedy: $(cat remedied.err)"

# --note-map gm sends the mapped notes to the plug-in: the same bytes as the kit renders.
gm=$(dirname "$0")/../../tools/demo/gm-groove.mid
run gm-render 0 "$render" --midi "$gm" --note-map gm --frames $frames --raw-f64 gm-kit.raw
says gm-render "--note-map gm: 1 note ignored"
run gm-host 0 "$host" render "$plugin" --midi "$gm" --note-map gm --frames $frames --raw-f64 gm-plugin.raw
cmp -s gm-kit.raw gm-plugin.raw || fail "--note-map gm through the plug-in differs from the kit's render"

# The parameter table is the same through the plug-in interface as from the kit.
run list-render 0 "$render" --list-params
run list-host 0 "$host" info "$plugin" --list-params
cmp -s list-render.out list-host.out || fail "vorbix-host info --list-params differs from vorbix-render --list-params"

no_parts
[[ $failures -eq 0 ]] || { echo "$failures failures" >&2; exit 1; }
echo "all cases passed"
