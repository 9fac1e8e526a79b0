#!/usr/bin/env bash
# layout_screens.sh SHOOTER FS XSHOT OUTDIR [SIZE:BITS...]: the release
# program on a fresh cabinet at resolutions of the switch bank, by default
# 640x480 (the 4:3 class, bits 0x00) and 1360x768 (wide, 0xE0): a coin leads
# the attract loop to its title, whose picture is taken with the raised join
# invitation; START plays the second stage to its end (the tree's run option
# starts the game there; a player shot down takes the continue), and from
# the total result on pictures are taken one after another through the game
# over.
# check_layouts.py then checks that every text of the title, the result and
# the game over lies inside the screen, whole, and clear of the others. The pictures stay in OUTDIR
# (title-640x480.bmp, ending-640x480-N.bmp, ...).
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; outdir="$4"
here="$(cd "$(dirname "$0")" && pwd)"
# A screen of its own: other program tests' windows have the same name.
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
shift 4
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(640x480:0x00 1360x768:0xE0)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$outdir"
window="Torvo(HARWICK)"
err="$work/err.txt"
fail() { echo "$1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # the waits and keys by the program's frames
warning_seen   # the warning was shown once: the logos come first
shot() { window_shot "$outdir/$1" || fail "no picture $1"; }

failed=0
# The switch bank's top three bits choose the resolution: 0 640x480, 7 1360x768.
for mode in "${modes[@]}"; do
  size="${mode%%:*}"
  rm -f "$outdir/title-$size.bmp" "$outdir"/ending-"$size"-*.bmp
  rm -rf "$work/bin"
  mkdir -p "$work/bin/state"
  cp "$shooter" "$work/bin/shooter"
  rm -rf "$work/fs"
  second_stage_tree "$fsdir" "$work/fs"
  printf 'dipsw=%s\n' "${mode##*:}" >"$work/bin/state/settings.txt"
  (cd / && exec "$work/bin/shooter" >"$work/out.txt" 2>"$err") &
  pid=$!
  await "=== \[1\]" 90
  grep -q "Change Resolution\[${size/x/,}\]" "$err" || fail "not at $size"
  frames 60
  key 5                                   # COIN 1: the loop goes to the title
  await "(KIT) stream afs:0:19 plays" 30  # the title's music
  after 60
  shot "title-$size.bmp"
  for _ in 2 3 4 5; do key 5; frames 18; done   # more coins: a start and continues
  key 1                                   # START 1
  await "=== \[2\]" 30
  # The route runs to the stage's end; the total result, then the game over
  # (three seconds), taken a picture after another.
  await_continuing "TotalResultStart" 120
  after 48                                # its panels have come in
  for n in $(seq 10 31); do
    shot "ending-$size-$n.bmp"
    frames 12
  done
  await "GameMgr: play ends" 60
  kill -TERM "$pid"
  wait "$pid" || { echo "$size: exit status $?"; failed=1; }
  python3 "$here/check_layouts.py" title "$outdir/title-$size.bmp" || failed=1
  python3 "$here/check_layouts.py" ending "$outdir"/ending-"$size"-*.bmp || failed=1
done
[ $failed -eq 0 ] || cat "$work/out.txt" "$err"
exit $failed
