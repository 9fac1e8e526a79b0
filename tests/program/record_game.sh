#!/usr/bin/env bash
# record_game.sh SHOOTER FS XSHOT OUT: records the replayed game of
# Game.Replay with the debug program under -KEYLOG: the stage played at the
# cabinet (keys and clicks sent to the window by the xkey tool beside XSHOT)
# with shots at the figures of the first waves, a reload off screen, player
# 2 joining with START 2, its trigger and reload, shots at the soldiers, the
# rest of the first location, the fight of the second location set and the
# second stage as Game.EndToEnd plays them, to the total result; the key log
# (57-byte records of both players' input, one pair a stage frame) is
# copied to OUT, the beaten objects and stage results it gave to
# replay-figures.txt beside it. Run it again when the sample stage changes:
#   bash tests/program/record_game.sh build/debug/bin/shooter build/debug/fs \
#        build/debug/bin/shooter_xshot tests/program/replay/replay.dat
set -u
shooter="$(realpath "$1")"; fsdir="$(realpath "$2")"; xshot="$(realpath "$3")"; out="$4"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
. "$here/replay_drive.sh"
drive_setup
trap 'rm -rf "$work"' EXIT
drive_to_stage -KEYLOG
frames 60
for x in 200 260 320 380 440; do key click "$x" 250; done   # the first waves
key click 320 240 2                                        # off screen: a reload
key 2                                                      # START 2: player 2 joins
frames 30
key x; key x; key r                                        # player 2's trigger and reload
for x in 220 320 420; do key click "$x" 240; done
await "Reserve Object Awake : ID = 10"                     # the soldiers and the item box
after 60
for _ in 1 2; do for x in 232 320 410 300; do key click "$x" 190; done; done
. "$here/fight.sh"
key_pause=0                                                # the fight fires as fast as Game.EndToEnd
fire_until "Reserve Object Awake : ID = 40" 4000 10 11 12 13 14 15 16 17 18 25 26 27 28 29 30 31 32
fight_second_location                                      # the second location's waves, to the result
fight_second_stage                                         # the second stage, to the total result
frames 120
kill -TERM "$pid"
wait "$pid"
log="$(ls "$work/bin/replay/"replay_*.dat 2>/dev/null | head -1)"
[ -n "$log" ] || { echo "no key log written"; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$log" "$out"
echo "recorded $(( $(stat -c %s "$out") / 114 )) stage frames into $out"
grep -E "Object Beaten|Beaten Object|Item Collected|damaged by|PlayerResult" "$err" | sed "s/^.*(\([0-9]*\))//" | tee "$(dirname "$out")/replay-figures.txt"
