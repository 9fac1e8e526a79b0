#!/usr/bin/env bash
# toolkit_screens.sh SHOOTER FS XSHOT OUTDIR NAME: the debug program at the
# display size NAME ("vga", "xga", "wxga", "sxga": the command line's), its
# debug texts where their positions were computed, and clicks landing on what
# is drawn under them (check_toolkit.py reads the pictures):
#   the mode-select menu: every line inside the window and apart; the pointer
#   moved onto the drawn row of DEVSNDTEST puts the cursor there, and a click
#   enters the sound test;
#   the sound test's widget panel (the widget toolkit in its sprite space
#   stretched over the window): every text inside the window and inside its
#   box; a click on the drawn text of the list's row 17 marks that row and
#   puts its name on the active track.
# Pictures: OUTDIR/NAME-*.bmp.
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; outdir="$4"; name="$5"
here="$(cd "$(dirname "$0")" && pwd)"
# A screen of its own: other program tests' windows have the same name.
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$outdir" "$work/bin/state"
rm -f "$outdir/$name"-*.bmp
cp "$shooter" "$work/bin/shooter"
ln -s "$fsdir" "$work/fs"
window="Torvo(HARWICK)"
err="$work/err.txt"
fail() { echo "$name: $1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # the waits and keys by the program's frames
shot() { window_shot "$outdir/$name-$1.bmp" || fail "no picture $1"; }
# toolkit KIND PICTURE [ROW]: the check; a point it prints last ("X Y", to
# click) left in x and y.
toolkit() {
  python3 "$here/check_toolkit.py" "$@" >"$work/check.txt" || { cat "$work/check.txt"; fail "check_toolkit.py $*"; }
  cat "$work/check.txt"
  if tail -1 "$work/check.txt" | grep -qx "[0-9]* [0-9]*"; then read -r x y < <(tail -1 "$work/check.txt"); fi
}
(cd / && exec "$work/bin/shooter" "-$name" >"$work/out.txt" 2>"$err") &
pid=$!
await "=== \[JVS_CON\]"
await "entry : object_RPG"   # the last bank the power-on phases load
frames 30
shot select
row=10   # DEVSNDTEST
toolkit select "$outdir/$name-select.bmp" $row
xkey motion "$x" "$y"
frames 6
shot hover
toolkit hover "$outdir/$name-hover.bmp" $row
key click "$x" "$y"
await "=== \[DEVSNDTEST\]" 30
after 30
xkey motion 0 0   # nothing under the pointer
frames 6
shot sound
toolkit sound "$outdir/$name-sound.bmp"
key click "$x" "$y"
frames 6
shot chosen
toolkit chosen "$outdir/$name-chosen.bmp"
kill -TERM "$pid"
wait "$pid" || fail "exit status $?"
exit 0
