#!/bin/sh
# Runs a Windows program under wine with a prefix that belongs to the program's build tree.
# The prefix is made once (under a lock, since CTest starts tests in parallel).
set -e
program=$1
[ -n "$program" ] || { echo "usage: wine-run.sh PROGRAM [ARGS...]" >&2; exit 2; }
if [ -z "$WINEPREFIX" ]; then
    dir=$(cd "$(dirname "$program")" && pwd)
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ "$dir" != / ] || dir=$(cd "$(dirname "$program")" && pwd)
    WINEPREFIX="$dir/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wineboot --init >/dev/null 2>&1 || true
            wineserver -w || true
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# A server that stays up between the programs of a test run, so a program never starts while the last
# one's server is shutting down (wine then fails to start it: "Application could not be started").
# It is already running after the first call; build.sh stops it when its tests are done.
wineserver -p60 2>/dev/null || true
exec wine "$@"
