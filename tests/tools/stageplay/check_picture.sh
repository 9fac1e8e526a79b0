#!/bin/sh
# stageplay --gl over the play stage: the picture of frame 300 is written, the
# scenery and the figures cover much of it and the sky keeps the rest; the
# scenery casts into the shadow map along the scene's light, and the fog is on.
#   check_picture.sh STAGEPLAY FS_DIR
set -eu
. "$(dirname "$0")/play_banks.sh"
rm -f stageplay.bmp
# shellcheck disable=SC2086
out="$("$1" $banks --frames 12000 --fs "$2" --gl stageplay.bmp 2>/dev/null)"
fail() { echo "check_picture: $1"; echo "$out" | grep '^stageplay:'; exit 1; }
echo "$out" | tail -n 1 | grep -q ')Script End$' || fail "does not end with Script End"
test -s stageplay.bmp || fail "no picture"
line="$(echo "$out" | grep '^stageplay: picture ')" || fail "no picture line"
drawn="$(echo "$line" | sed 's/.*: \([0-9]*\) pixels drawn, \([0-9]*\) clear$/\1/')"
clear="$(echo "$line" | sed 's/.*: \([0-9]*\) pixels drawn, \([0-9]*\) clear$/\2/')"
# 640 x 480 = 307200 pixels: the ground and blocks fill the lower half and more.
[ "$drawn" -gt 120000 ] || fail "only $drawn pixels drawn"
[ "$clear" -gt 30000 ] || fail "only $clear pixels of sky"
shadow="$(echo "$out" | grep '^stageplay: shadow map 0: ')" || fail "no shadow map line"
cast="$(echo "$shadow" | sed 's/.*, \([0-9]*\) texels cast.*/\1/')"
[ "$cast" -gt 10000 ] || fail "only $cast texels cast into the shadow map"
echo "$out" | grep -q '^stageplay: fog from -20 to -160$' || fail "no fog"
exit 0
