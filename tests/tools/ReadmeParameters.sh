#!/usr/bin/env bash
# The README's parameter table against the code: index, name, host name and default of every row must be
# what vorbix-render --list-params prints, in the same order. Usage: ReadmeParameters.sh RENDER README
set -euo pipefail
render=$1 readme=$2
# From "| 8 | SD Tone | `SD Tone` | 40% | ... |" to "8|SD Tone|SD Tone|40%".
from_readme=$(sed -n '/<!-- parameter table/,/<!-- end of parameter table/p' "$readme" |
    grep -E '^\| [0-9]+ \|' | awk -F'|' '{ for (i = 2; i <= 5; i++) { gsub(/^ +| +$|`/, "", $i) }
                                          print $2 "|" $3 "|" $4 "|" $5 }')
# Fixed columns of --list-params: index 7, name 15, host name 11, default 21, then the display.
from_code=$("$render" --list-params | tail -n +2 | awk '{ name = substr($0, 8, 15); host = substr($0, 23, 11)
                                                          gsub(/ +$/, "", name); gsub(/ +$/, "", host)
                                                          print substr($0, 1, 7) + 0 "|" name "|" host "|" substr($0, 55) }')
if [[ "$from_readme" != "$from_code" ]]; then
    echo "README.md's parameter table differs from vorbix-render --list-params:" >&2
    diff <(echo "$from_readme") <(echo "$from_code") >&2 || true
    exit 1
fi
echo "$(echo "$from_code" | wc -l) parameters agree"
