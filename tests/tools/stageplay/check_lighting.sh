#!/bin/sh
# stageplay --gl over the play stage lit by its lighting files: frame 200
# under the day scene, frame 450 once the dusk scene (from route frame 240,
# over 90 frames) has been reached; the ground differs as the scenes do.
#   check_lighting.sh STAGEPLAY FS_DIR CHECKER
set -eu
. "$(dirname "$0")/play_banks.sh"
rm -f stageplay_day.bmp stageplay_dusk.bmp
for shot in 200 450; do
  name=stageplay_day.bmp
  [ "$shot" = 450 ] && name=stageplay_dusk.bmp
  # shellcheck disable=SC2086
  out="$("$1" $banks --frames 460 --fs "$2" --gl "$name" --shot "$shot" 2>/dev/null || true)"
  echo "$out" | grep -q "^stageplay: picture $name: " || { echo "check_lighting: no picture of frame $shot"; exit 1; }
done
echo "$out" | grep -q '^  light bg0 (0.900 0.420 0.180) ambient (0.120 0.120 0.120)$' ||
  { echo "check_lighting: the dusk scene was not reached"; exit 1; }
python3 "$3" stageplay_day.bmp stageplay_dusk.bmp
