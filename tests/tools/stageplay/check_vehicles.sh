#!/bin/sh
# stageplay --gl over the vehicle stage: the run ends with its scripts, the
# jeep, its three riders, the tank, its track and the helicopter are awake,
# and the picture of frame 300 shows the jeep and its riders on the left, the
# tank and its track on the right and the helicopter above with its red
# mounted gun and the blue missile flying from it, in their colours.
#   check_vehicles.sh STAGEPLAY FS_DIR CHECK_VEHICLES_PY
set -eu
rm -f vehicles.bmp
out="$("$1" --frames 700 --fs "$2" --gl vehicles.bmp vehicle/startup.bribin 2>/dev/null)"
fail() { echo "check_vehicles: $1"; echo "$out" | grep '^stageplay:'; exit 1; }
echo "$out" | tail -n 1 | grep -q ')Script End$' || fail "does not end with Script End"
test -s vehicles.bmp || fail "no picture"
for obj in "obj 1 type 60" "obj 2 type 95" "obj 3 type 95" "obj 4 type 95" "obj 5 type 58" "obj 6 type 59" "obj 7 type 63" "obj 8 type 84" "obj 9 type 89"; do
  echo "$out" | grep -q "^  $obj " || fail "no awake $obj"
done
echo "$out" | grep -q 'CreateObject : Type = .* not built' && fail "the factory skipped a kind"
python3 "$3" vehicles.bmp
