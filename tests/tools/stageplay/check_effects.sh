#!/bin/sh
# stageplay --gl with a hit effect and an explosion started before frame 300:
# both are live and queue quads, and the picture differs from the same frame
# drawn without them by a good many pixels (the runs are otherwise the same).
#   check_effects.sh STAGEPLAY FS_DIR
set -eu
. "$(dirname "$0")/play_banks.sh"
rm -f plain.bmp effects.bmp
# shellcheck disable=SC2086
"$1" $banks --frames 301 --fs "$2" --gl plain.bmp >/dev/null 2>&1 || true
# shellcheck disable=SC2086
out="$("$1" $banks --frames 301 --fs "$2" --gl effects.bmp --effect EF_3D_HT_ENEMY --effect EF_3D_EXP_M_A 2>/dev/null || true)"
fail() { echo "check_effects: $1"; echo "$out" | grep '^stageplay:'; exit 1; }
test -s plain.bmp || fail "no picture without effects"
test -s effects.bmp || fail "no picture with effects"
line="$(echo "$out" | grep '^stageplay: effects ')" || fail "no effects line"
live="$(echo "$line" | sed 's/^stageplay: effects \([0-9]*\) live, \([0-9]*\) quads$/\1/')"
quads="$(echo "$line" | sed 's/^stageplay: effects \([0-9]*\) live, \([0-9]*\) quads$/\2/')"
[ "$live" -eq 2 ] || fail "$live effects live"
[ "$quads" -gt 10 ] || fail "only $quads quads"
# Bytes of the 640 x 480 x 3 picture that the effects changed.
changed="$(cmp -l plain.bmp effects.bmp | wc -l)"
[ "$changed" -gt 20000 ] || fail "the effects changed only $changed bytes"
exit 0
