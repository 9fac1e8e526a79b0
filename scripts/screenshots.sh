#!/usr/bin/env bash
# Writes the documentation's pictures into docs/images/ (PNG): the release
# program at 640x480 driven under a private Xvfb as the program tests drive it
# (the attract title, play with enemies and the heads-up display, the first
# stage's result, the total result after the second, the name entry, the
# operator test mode), and one picture of each tool that draws.
# Builds what it needs first. Works under build/screenshots/.
#   scripts/screenshots.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
root="$shooter_root"
if [ -z "${SCREENSHOTS_INNER:-}" ]; then
  bash "$root/scripts/setup.sh"
  shooter_configure release
  shooter_build release program stageplay shooter_dvview shooter_fnkplay shooter_pfxview shooter_xshot shooter_xkey
  SCREENSHOTS_INNER=1 exec env -u DISPLAY bash "$root/scripts/xvfb.sh" bash "$0" "$@"
fi
bin="$root/build/release/bin"
fsdir="$root/build/release/fs"
out="$root/docs/images"
work="$root/build/screenshots"
rm -rf "$work"
mkdir -p "$work" "$out"
png() { python3 "$root/scripts/bmp2png.py" "$work/$1.bmp" "$out/$1.png"; echo "screenshots: docs/images/$1.png"; }

# ---- the tools ----------------------------------------------------------------
source "$root/tests/tools/stageplay/play_banks.sh"   # the play stages' object banks, as --bank options
# shellcheck disable=SC2086
"$bin/stageplay" $banks --frames 12000 --fs "$fsdir" --gl "$work/tool-stageplay.bmp" --shot 420 >"$work/stageplay.log" 2>&1
png tool-stageplay
"$bin/shooter_dvview" object_char00_test 0 -o "$work/tool-dvview.bmp" --fs "$fsdir" --check >"$work/dvview.log"
png tool-dvview
"$bin/shooter_fnkplay" "$fsdir/effect/fnk/billboard.fbda" "$fsdir/effect/fnk/billboard.fbrs" --frames 40 --frame 30 \
  -o "$work/tool-fnkplay.bmp" --check >"$work/fnkplay.log"
png tool-fnkplay
"$bin/shooter_pfxview" bloom -o "$work/tool-pfxview.bmp" --fs "$fsdir" --check >"$work/pfxview.log"
png tool-pfxview

# ---- the program ----------------------------------------------------------------
# A copy of the program beside the sample tree with a blank cabinet of its own,
# driven by its frames as the program tests drive it (tests/program/drive.sh).
# The attract loop's one-time warning has been shown (its marker file made, as
# the program tests make it): the logos come first.
window="Torvo(HARWICK)"
xshot="$bin/shooter_xshot"
pid=""
err=""
stop() { [ -z "$pid" ] || { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; pid=""; }
trap stop EXIT
fail() { echo "screenshots: $1"; [ -z "$err" ] || grep -v '^frame ' "$err" | tail -n 20; stop; exit 1; }
source "$root/tests/program/drive.sh"
start() {   # start LOGNAME ARGS...: a fresh cabinet, the program started
  local name="$1"; shift
  stop   # one window of the name at a time
  rm -rf "$work/run"
  mkdir -p "$work/run/bin/state"
  cp "$bin/shooter" "$work/run/bin/shooter"
  ln -s "$fsdir" "$work/run/fs"
  err="$work/$name.log"
  warning_seen
  (cd / && exec "$work/run/bin/shooter" "$@" >"$work/$name.out" 2>"$err") &
  pid=$!
}
shot() { frames "$2"; window_shot "$work/$1.bmp" || fail "no picture $1"; png "$1"; }

# The operator test mode's main menu.
start testmode -t
await "=== \[4\]"
shot testmode 60

# The attract title (a coin jumps to it), play, the first stage's result,
# the total result after the second, the name entry: player 1 fights both
# stages as Game.EndToEnd does (tests/program/fight.sh).
start game
await "=== \[1\]"
after 60
key_until "(KIT) stream afs:0:19 plays" 5 5   # COIN 1 until the title's music plays
shot title 60
key_pause=18
for _ in 1 2 3 4; do key 5; done              # credits for two players and a continue
key_pause=0
key_until "GameMgr: stage start-up" 10 1      # START 1
await "Reserve Object Awake : ID = 10"        # the soldiers' wave walks in
after 120
for x in 220 320 420; do key click "$x" 240; done
key 2                                         # player 2 joins
key Left; key x                               # and aims left of the middle: its mark
shot play 60
source "$root/tests/program/fight.sh"
fire_until "Reserve Object Awake : ID = 40" 4000 10 11 12 13 14 15 16 17 18 25 26 27 28 29 30 31 32
fight_second_location
await "ResultStart Player = "
shot stage-result 150
fight_second_stage
await "TotalResultStart Player = "
shot result 150
await "(KIT) stream afs:0:17 plays"           # the name entry: player 1 shoots A and C
after 30
for x in 12 61; do key click "$x" 300; done
shot entry 10
stop
