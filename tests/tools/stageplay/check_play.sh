#!/bin/sh
# stageplay over the play stages: the start-up script loads the banks and the
# sets, route scripts wake and sleep the figures, the figures walk their paths
# playing their action table, and the last line is the final script's
# "Script End"; the later waves wake every kind of the stage, the route
# changes to the second location set, whose waves wake the fight, and after
# the stage's end the second stage comes in: its banks and set loaded, the
# first stage's freed, its objects woken. No enemy's attack token is held
# into the second set or the second stage.
#   check_play.sh STAGEPLAY FS_DIR
set -eu
. "$(dirname "$0")/play_banks.sh"
# shellcheck disable=SC2086
out="$("$1" --frames 12000 --fs "$2" $banks 2>/dev/null)"
fail() { echo "check_play: $1"; echo "$out" | tail -n 5; exit 1; }
has() { echo "$out" | grep -q -- "$1"; }
echo "$out" | tail -n 1 | grep -q ')Script End$' || fail "does not end with Script End"
# Nothing of the stage runs while the start-up script waits for its banks.
has '^frame 0 phase 1 route 0 frame 0 banks loading 7 loaded 0 objects 0 of 0 ' || fail "banks not requested at once"
echo "$out" | grep '^frame [0-9]* phase 1 ' | grep -qv ' route 0 frame 0 ' && fail "the route ran during start-up"
has 'phase 2 route 0 frame 1 banks loading 0 loaded 7 objects 0 of 44 meshes 2 ' || fail "no stage with 44 objects and 2 scenery meshes"
# The second set (32 objects with the item box's item) from route frame 1.
has 'phase 2 route 0 frame 1 banks loading 0 loaded 7 objects 0 of 32 ' || fail "no change to the second set"
# A token left behind by an enemy put to sleep (an attack that had turned to
# the other player keeps it) is taken again by the set's next attacker: at
# the last object list of the first set, every token's holder is awake.
stale="$(echo "$out" | awk '
  function stale() { return (p1 != 0 && !(p1 in listed)) || (p2 != 0 && !(p2 in listed)) }
  /^frame / {
    if (dump) last = stale()
    if ($0 ~ / objects 0 of 32 /) { print last + 0; exit }
    split("", listed); dump = 0; p1 = $(NF - 1); p2 = $NF; next
  }
  /^  obj / { listed[$2] = 1; dump = 1 }')"
[ "$stale" = 0 ] || fail "an attack token held by a sleeping enemy to the first set's end"
# No enemy of the set left behind holds a player's attack token into it.
has 'phase 2 route 0 frame 1 banks loading 0 loaded 7 objects 0 of 32 .* tokens 0 0$' ||
  fail "an attack token held into the second set"
for id in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 20 21 22 23 24 25 26 27 28 29 30 31 32 \
          40 41 42 43 50 51 52 53 60 61 62 63 64 65 66 70 71 72; do
  has "Reserve Object Awake : ID = $id" || fail "object $id not woken"
done
has 'Reserve Object Sleep : ID = 1' || fail "object 1 not put to sleep"
# All five awake after the third wave, four soldiers and the box joining at
# 300; the first two asleep and the jeep, its riders, the tank and its track
# awake at 420; the boss at 600.
has ' objects 5 of 44 meshes 7 ' || fail "never five awake"
has 'route 0 frame 422 .* objects 12 of 45 ' || fail "not the vehicles' wave after the sleep"
# The camera rides past the first ambushes at 1860: those still standing
# are left behind.
has 'route 0 frame 1862 banks loading 0 loaded 7 objects 3 of 45 ' || fail "the passed waves still awake"
# The second stage: stage 1 started, its three banks kept and the first
# stage's others freed, its scenery alone, its 11 objects (with the item
# box's item) from its route's frame 1.
has 'GameMgrFunc.cpp([0-9]*)(Arg\[0\]) = 1$' || fail "the second stage not started"
has 'phase 2 route 0 frame 2 banks loading 0 loaded 3 objects 0 of 20 meshes 2 ' || fail "the first stage's banks and scenery not freed"
has 'phase 2 route 0 frame 2 banks loading 0 loaded 3 objects 0 of 20 meshes 2 .* tokens 0 0$' ||
  fail "an attack token of the first stage held into the second"
has '^  obj 11 type 3 pos ' || fail "no grenadier"
has '^  obj 21 type 95 pos ([-0-9.]* 1.200 ' || fail "no rider on the jeep"
has '^  obj 30 type 67 pos (5.000 0.000 11[0-9]\.[0-9]*) ' || fail "the boss not walking"
# Walking along the paths: object 1 from x -12 to 12, object 5 toward the camera.
has '^  obj 1 type 86 pos (-8.300 0.000 25.000) floor 0.000 .* action 1 ' || fail "object 1 not walking"
has '^  obj 1 type 86 pos (-5.300 0.000 25.000) ' || fail "object 1 not 3 units on after 30 frames"
has '^  obj 1 type 86 pos (12.000 0.000 25.000) ' || fail "object 1 did not reach its path's end"
has '^  obj 5 type 52 pos (0.000 0.000 5[0-9]\.[0-9]*) ' || fail "object 5 not walking"
# The second wave walks on the platform, floor attribute 3 at height 1.
has '^  obj 3 type 52 pos ([-0-9.]* 1.000 [0-9.]*) floor 1.000 ' || fail "object 3 not on the platform"
# The action table's footsteps fire.
sounds="$(echo "$out" | grep '^frame ' | tail -n 1 | sed 's/.* sounds \([0-9]*\) .*/\1/')"
[ "$sounds" -gt 100 ] || fail "only $sounds footsteps"
# The game camera: the route's, passed through the camera controller in mode 0;
# a recoil every frame kicks each shown frame's view up by the full 128 units.
has '^  camera mode 0 eye (0.000 3.000 -4.000) target (0.000 3.000 -5.000) fovy 9102$' || fail "not the route's camera"
# shellcheck disable=SC2086
kicked="$("$1" --frames 700 --fs "$2" $banks --recoil 1 2>/dev/null || true)"
echo "$kicked" | grep -q '^  camera mode 0 eye (0.000 3.000 -4.000) target ([-0-9.]* 3.012 -5.000) ' \
  || fail "no recoil on the route's camera"
# Too few frames leave the stage running: exit status 1 and a closing note.
# shellcheck disable=SC2086
if short="$("$1" --frames 100 --fs "$2" $banks 2>/dev/null)"; then fail "100 frames reported the end"; fi
echo "$short" | tail -n 1 | grep -q '^stageplay: still running after 100 frames$' || fail "no note after 100 frames"
exit 0
