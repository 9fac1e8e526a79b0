#!/bin/sh
# olvwrite and olvdump end to end: a text stage written and read back, and a
# text with a label outside any path refused with its line number.
#   check_olvwrite.sh OLVWRITE OLVDUMP SOURCE_DIR WORK_DIR
set -eu
fail() { echo "check_olvwrite: $1"; exit 1; }
"$1" "$3/small.olv" -o "$4/small.olvbin" || fail "small.olv not written"
dump="$("$2" "$4/small.olvbin")"
for line in 'version "W001", 2 script names' '  object 5 type 6, 1 paths' '      label 1 dist 3 curve 0 t 1' \
            '    key frame 60 dist 30 curve 0 t 1 fovy 40 look-along' '    time script 0: frame 1 task 1 first.bribin'; do
    echo "$dump" | grep -qxF "$line" || fail "missing: $line"
done
if "$1" "$3/bad.olv" -o "$4/bad.olvbin" 2> "$4/bad.err"; then fail "bad.olv accepted"; fi
grep -q 'line 2: label outside a path' "$4/bad.err" || fail "no line number for bad.olv"
exit 0
