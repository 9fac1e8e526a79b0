#!/usr/bin/env bash
# run_game.sh SHOOTER FS XSHOT OUTDIR: a whole game on the release program at
# the cabinet's defaults (NORMAL, 3 lives, the ranking's own table), as
# players at the cabinet play it (keys and clicks sent to the window by the
# xkey tool beside XSHOT): coins, START for player 1, shots at the stage's
# figures and a reload, then player 1 leaves the soldiers to shoot at it
# until its life is gone and the game's continue comes up; START continues,
# player 2 joins with START 2, its trigger and an off-screen reload; player
# 1 fights the rest of the first location, the second location's waves
# (every kind shot down), the first stage's result, the second stage (held
# fire until its soldiers hit player 1, then fought) to its total result;
# player 1's initials shot at the name entry, the game
# over and the return to the attract loop with the new ranking. Checked
# afterwards: the mode changes in order in the log, the bookkeeping and
# ranking records in the cabinet's SRAM (player 1's score takes a row of the
# default table), and the screens taken into OUTDIR (game-attract.bmp,
# game-play.bmp, game-soldiers.bmp, game-continue.bmp, game-fight.bmp,
# game-stage-result.bmp, game-stage2.bmp, game-result.bmp, game-entry.bmp,
# game-ranking.bmp) for drawn pixels where they belong, the stage result's
# texts inside the screen, the name entry's letters each on its column; from
# the log, every object of both stages woken, every kind of the second
# location's waves beaten, an item collected and the player damaged; the log
# is kept there as game-log.txt.
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; outdir="$4"
here="$(cd "$(dirname "$0")" && pwd)"
# A screen of its own: other program tests' windows have the same name.
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state" "$outdir"
cp "$shooter" "$work/bin/shooter"
ln -s "$fsdir" "$work/fs"
window="Torvo(HARWICK)"
cd /
err="$work/err.txt"
fail() { echo "$1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # the waits, keys and clicks by the program's frames
warning_seen   # the warning was shown once: the logos come first
shot() { window_shot "$outdir/$1" || fail "no picture $1"; }

"$work/bin/shooter" -vga >"$work/out.txt" 2>"$err" &
pid=$!
await "=== \[1\]"
after 48
shot game-attract.bmp   # the first logo layout of the attract loop
key_pause=18
for _ in 1 2 3 4 5; do key 5; done          # COIN 1: five coins, a start for each player and a continue
key_pause=0
key 1                                       # START 1
await "=== \[2\]"
await "GameMgr: play begins"
await "GameMgr: stage start-up"
after 60
# Player 1 shoots along the figures' rows (the mouse), then reloads: the
# middle of the stage's first second holds the first wave.
for x in 200 260 320 380 440; do key click "$x" 250; done
key rclick 320 240
shot game-play.bmp
# The soldiers' wave (the rifleman red, the grenadier orange, the second
# rifleman green) walking toward the camera.
await "Reserve Object Awake : ID = 10"
after 120
shot game-soldiers.bmp
# Player 1 holds its fire: the soldiers' attacks take its life, the game's
# continue counts down; START takes it (a credit).
await "GameMgr: continue" 120
after 30
shot game-continue.bmp
key_until "GameMgr: play resumes" 10 1
key 2                                       # START 2: player 2 joins
frames 30
key x; key x                                # player 2's trigger at the screen's middle
key r                                       # player 2's gun off screen: a reload
. "$here/fight.sh"
# The rest of the first location: the ambushes, the boss and his guards.
fire_until "Reserve Object Awake : ID = 40" 4000 10 11 12 13 14 15 16 17 18 25 26 27 28 29 30 31 32
# The second location set and its fight; the picture once its first wave stands.
fight_second_location shot game-fight.bmp   # the riflemen, the grenadier, the item box, the first hits
await "ResultStart Player = 2"
after 120
shot game-stage-result.bmp
# The second stage; its picture once its first soldiers walk in.
fight_second_stage shot game-stage2.bmp
await "TotalResultStart Player = 2"
after 60
shot game-result.bmp
# The name entry (its music starts): player 1 shoots A, C and E. The sample
# layout draws the letters in a row, each on the column that picks it: the
# aim's x times 26 over the screen's sprite width, 640 at 640x480; each click
# in the middle of its column.
await "(KIT) stream afs:0:17 plays"
after 30
for x in 12 61; do key click "$x" 300; done
shot game-entry.bmp
key click 110 300
await "GameMgr: game over"
await "GameMgr: play ends"
await "=== \[1\]" - 2
after 90   # the ranking opens the loop after a game over
shot game-ranking.bmp
kill -TERM "$pid"
wait "$pid"
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "exit status $status"; failed=1; }

# The mode changes in order: attract, game, the play and its stage, the
# continue, the stage's result, the second stage, the total result, the name
# entry, the game over, the attract loop again.
last=0
for line in "=== \[1\]" "=== \[2\]" "GameMgr: play begins" "GameMgr: stage start-up" "GameMgr: continue" \
            "GameMgr: play resumes" "[^l]ResultStart Player = 2" "GameMgr: stage 1 begins" "TotalResultStart Player = 2" \
            "(KIT) stream afs:0:17 plays" "GameMgr: game over" "GameMgr: play ends"; do
  n=$(grep -n -m1 -- "$line" "$err" | cut -d: -f1)
  if [ -z "$n" ] || [ "$n" -lt "$last" ]; then echo "out of order or missing: $line"; failed=1; fi
  last=${n:-$last}
done
[ "$(grep -n "=== \[1\]" "$err" | tail -1 | cut -d: -f1)" -gt "$last" ] || { echo "no return to the attract loop"; failed=1; }

cp "$err" "$outdir/game-log.txt"
python3 "$here/check_game.py" "$work/bin/state/sram.bin" "$outdir" || failed=1
python3 "$here/check_layouts.py" result "$outdir/game-stage-result.bmp" || failed=1
python3 "$here/check_layouts.py" entry "$outdir/game-entry.bmp" || failed=1
[ $failed -eq 0 ] || cat "$work/out.txt" "$err"
exit $failed
