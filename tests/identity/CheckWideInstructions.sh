#!/bin/sh
# The engine uses instructions beyond SSE2 (VEX-encoded, 256-bit registers) only inside the AVX2 path's
# block functions, which run only when the processor flags say so. No start-up code (the path's table must
# need none) and no shared function may use them, or the plug-in would fault on a processor with SSE2 alone.
# usage: CheckWideInstructions.sh OBJDUMP ENGINE_LIBRARY
objdump=$1
library=$2
"$objdump" -h "$library" | awk '
    /^In archive|file format/ { member = $1 }
    /\.ctors|\.init_array/ && member ~ /BlockMathAvx2/ { print member ": start-up code in the AVX2 path"; bad = 1 }
    END { exit bad }' || exit 1
"$objdump" -d --no-show-raw-insn "$library" | awk '
    /^[0-9a-f]+ <.*>:$/ { name = $2; next }
    /\tv[a-z0-9]+ / || /%ymm/ {
        if (name !~ /Avx2Lanes/ || name ~ /BlockMathOf/) { print "wide instruction in " name ": " $0; bad = 1 }
        else wide++
    }
    END {
        if (bad) exit 1
        if (wide == 0) { print "no AVX2 path found in the library"; exit 1 }
        print wide " wide instructions, all in the AVX2 path"
    }'
