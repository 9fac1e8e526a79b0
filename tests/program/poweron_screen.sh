#!/usr/bin/env bash
# poweron_screen.sh SHOOTER FS XSHOT PICTURE: the release program's power-on
# and its first game. The sample tree is used through links, but for its
# particle table, which names each of its effects ten times over, so that
# the last power-on phase (one effect a frame) lasts long enough for the
# window to be taken into PICTURE while it shows; the picture's second line
# of start-up text must read "PHASE:12/12" (check_phase.py). Then coins and
# START lead into the game mode, and the log must show every compiled stage
# script read at the power-on and none after the change to the game mode
# (the game takes them from the script loader's pool).
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; picture="$4"
here="$(cd "$(dirname "$0")" && pwd)"
# A screen of its own: other program tests' windows have the same name.
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state" "$work/fs/effect" "$(dirname "$picture")"
cp "$shooter" "$work/bin/shooter"
for f in "$fsdir"/*; do
  [ "$(basename "$f")" = effect ] || ln -s "$f" "$work/fs/$(basename "$f")"
done
for f in "$fsdir"/effect/*; do
  [ "$(basename "$f")" = property.tbl ] || ln -s "$f" "$work/fs/effect/$(basename "$f")"
done
python3 "$here/slow_effects.py" "$fsdir/effect/property.tbl" "$work/fs/effect/property.tbl"
window="Torvo(HARWICK)"
err="$work/err.txt"
cd /
export SHOOTER_FRAME_LOG=1
"$work/bin/shooter" -vga >"$work/out.txt" 2>"$err" &
pid=$!
fail() { echo "$1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # the waits, keys and clicks by the program's frames
warning_seen   # the warning was shown once: the logos come first
key_pause=18

# The preload's "done" ends the line that was open when it came: its own
# "Effect preloading..." line when it came in that frame, else a line of its
# own after the frame lines (logged one to a line).
effects_loaded() { sed -n '/^Effect preloading\.\.\./,$p' "$err" | grep -q 'done$'; }
await "^Effect preloading\.\.\." 90
after 30   # one effect a frame: the phase lasts far longer
effects_loaded && fail "the effects were loaded before the picture"
window_shot "$picture" || fail "no picture of the window"
effects_loaded && fail "the effects were loaded before the picture was taken"
await "=== \[1\]" 90
after 60
for _ in 1 2 3; do key 5; done   # COIN 1
key 1                            # START 1
await "=== \[2\]" 30
await "GameMgr: stage start-up" 30
await "Script End" 30   # the start-up script has run and the route's scripts started
kill -TERM "$pid"
wait "$pid"
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "exit status $status"; failed=1; }
python3 "$here/check_phase.py" "$picture" "SYSTEM INITIALIZING... " 'PHASE:12/12$' "PROGRESS..." || failed=1

# Every compiled stage script of the tree read once, at the power-on.
game=$(grep -n -m1 "=== \[2\]" "$err" | cut -d: -f1)
scripts=$(find -L "$work/fs/kalvret/jp" -name '*.bribin' | wc -l)
[ "$scripts" -gt 0 ] || { echo "no compiled stage script in the tree"; failed=1; }
read_before=$(head -n "$game" "$err" | grep -c "File Loading.. : ./jp/")
[ "$read_before" -eq "$scripts" ] || { echo "$read_before of $scripts scripts read at the power-on"; failed=1; }
if tail -n +"$game" "$err" | grep "File Loading\.\." ; then echo "a script was read in the game mode"; failed=1; fi
tail -n +"$game" "$err" | grep -q "File Loaded. : ./jp/stage1/startup.bribin" ||
  { echo "the start-up script was not taken from the pool"; failed=1; }
[ $failed -eq 0 ] || cat "$work/out.txt" "$err"
exit $failed
