#!/usr/bin/env bash
# layout_screens.sh SHOOTER FS XSHOT BRIASM OUTDIR SIZE:BITS: the release
# program on a fresh cabinet whose switch bank gives the size SIZE (its top
# three bits BITS), every screen a player or an operator meets taken into
# OUTDIR and its texts checked by check_layouts.py: inside the screen, whole
# and clear of one another.
#   A test-mode run (-t): its main menu, the input and output tests, the game
#   assignments, the controller adjustment, the three bookkeeping pages and
#   the backup clearing's confirmation.
#   The game: the power-on text (its last phase made long, slow_effects.py),
#   the preload text, the maker logo, the title with the raised invitation,
#   a play of both players, the total result, the name entry (player 1
#   shoots A, M and Z, the columns at both ends and the middle of the window;
#   player 2 its middle three times), the game over and the ranking that
#   opens the attract loop after it, whose top row must read AMZ.
# The game plays the layout stage (layout_stage.bri, assembled by BRIASM into
# a copy of the sample tree whose run options name it): five seconds without
# a location, then the end of the last stage as the sample stage ends it, so
# that each size's game is short. The cabinet's ranking is lowered to 0
# first, so that both players' scores take a row. Pictures: OUTDIR/SIZE-*.bmp.
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; briasm="$4"; outdir="$5"; mode="$6"
here="$(cd "$(dirname "$0")" && pwd)"
# A screen of its own: other program tests' windows have the same name.
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
size="${mode%%:*}"
width="${size%x*}"; height="${size#*x}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$outdir" "$work/bin/state" "$work/fs/kalvret/layout" "$work/fs/effect"
rm -f "$outdir/$size"-*.bmp
cp "$shooter" "$work/bin/shooter"
printf 'dipsw=%s\n' "${mode##*:}" >"$work/bin/state/settings.txt"
# The sample tree through links, but for the run options, the stage scripts'
# folder (the layout stage added) and the particle table.
for f in "$fsdir"/*; do
  case "$(basename "$f")" in AppConfig.cfg | kalvret | effect) ;; *) ln -s "$f" "$work/fs/$(basename "$f")" ;; esac
done
for f in "$fsdir"/kalvret/*; do ln -s "$f" "$work/fs/kalvret/$(basename "$f")"; done
for f in "$fsdir"/effect/*; do
  [ "$(basename "$f")" = property.tbl ] || ln -s "$f" "$work/fs/effect/$(basename "$f")"
done
python3 "$here/slow_effects.py" "$fsdir/effect/property.tbl" "$work/fs/effect/property.tbl"
"$briasm" "$here/layout_stage.bri" -o "$work/fs/kalvret/layout/startup.bribin" >/dev/null || { echo "the layout stage"; exit 1; }
sed 's|^startUpBri = .*|startUpBri = ./layout/startup.bribin|' "$fsdir/AppConfig.cfg" >"$work/fs/AppConfig.cfg"
window="Torvo(HARWICK)"
err="$work/err.txt"
fail() { echo "$size: $1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # the waits and keys by the program's frames
warning_seen   # the warning was shown once: the logos come first
shot() { window_shot "$outdir/$size-$1.bmp" || fail "no picture $1"; }
start() {
  (cd / && exec "$work/bin/shooter" "$@" >"$work/out.txt" 2>"$err") &
  pid=$!
}
stop() {
  kill -TERM "$pid"
  wait "$pid" || { echo "$size: exit status $?"; failed=1; }
}
failed=0

# The test mode: SERVICE (F3) moves the cursor, TEST (F2) chooses; the input
# test is left with both held, the bookkeeping pages with TEST.
start -t
await "=== \[4\]" 120
grep -q "Change Resolution\[${size/x/,}\]" "$err" || fail "not at $size"
after 30
key_pause=6
shot testmode-menu
key F3; key F2; shot testmode-input
xkey keydown F3; xkey keydown F2; frames 6; xkey keyup F2; xkey keyup F3; frames 6
for screen in output assignments adjustment; do
  key F3; key F2; shot "testmode-$screen"; key F2
done
key F3; key F2
for page in 1 2 3; do shot "testmode-bookkeeping$page"; key F2; done
key F3; key F2; shot testmode-clear; key F2
stop
python3 "$here/check_game.py" --seed "$work/bin/state/sram.bin" 0 || fail "no ranking to seed"

# The game.
start
# The preload's "done" ends the line that was open when it came.
effects_loaded() { sed -n '/^Effect preloading\.\.\./,$p' "$err" | grep -q 'done$'; }
await "^Effect preloading\.\.\." 120
after 30   # one effect a frame: the phase lasts far longer
effects_loaded && fail "the effects were loaded before the picture"
shot poweron
await "=== \[5\]" 120
after 30
shot preload
await "=== \[1\]" 120
after 48   # the first logo layout
shot logo
key_pause=0
key 5                                   # COIN 1: the loop goes to the title
await "(KIT) stream afs:0:19 plays" 30  # the title's music
after 60
shot title
key_pause=18
for _ in 1 2 3 4 5; do key 5; done      # a play for each player
key_pause=0
key 1                                   # START 1
await "=== \[2\]" 30
await "GameMgr: stage start-up ./layout/startup.bribin" 30
after 120                               # the gauges are back
key 2                                   # START 2: player 2 joins
frames 60
shot play
await "TotalResultStart" 60
after 48                                # its panels have come in
for n in 10 11 12 13; do shot "ending-$n"; frames 12; done
# The name entry (its music starts): both players' totals take a row.
await "(KIT) stream afs:0:17 plays" 60
after 30
shot entry
# Player 1 aims at the letter's column (26 across the window) and fires;
# player 2 fires at its aim, the window's middle.
for letter in 0 12 25; do
  key click $(((2 * letter + 1) * width / 52)) $((height / 2))
  key x
done
await "GameMgr: game over" 60
for n in 20 21 22 23 24 25; do shot "ending-$n"; frames 12; done
await "GameMgr: play ends" 60
await "=== \[1\]" - 2
after 90   # the ranking opens the loop after a game over
shot ranking
stop

check() { python3 "$here/check_layouts.py" "$@" || failed=1; }
check testmode "$outdir/$size"-testmode-*.bmp
python3 "$here/check_phase.py" "$outdir/$size-poweron.bmp" "SYSTEM INITIALIZING... " 'PHASE:12/12$' "PROGRESS..." || failed=1
check poweron "$outdir/$size-poweron.bmp"
check preload "$outdir/$size-preload.bmp"
check logo "$outdir/$size-logo.bmp"
check title "$outdir/$size-title.bmp"
check play "$outdir/$size-play.bmp"
check ending "$outdir/$size"-ending-*.bmp
check entry "$outdir/$size-entry.bmp"
check ranking "$outdir/$size-ranking.bmp"
check ranked "$work/bin/state/sram.bin" AMZ
[ $failed -eq 0 ] || cat "$work/out.txt" "$err"
exit $failed
