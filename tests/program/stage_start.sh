#!/usr/bin/env bash
# stage_start.sh SHOOTER FS XSHOT OUTDIR: coins and START on the release
# program, its game frames around the play stage's start written by the
# program itself (SHOOTER_FRAME_CAPTURE) into OUTDIR; check_stage_start.py
# then checks them against the log's "the stage's first drawn frame": every
# frame before it black, it and the frames after it showing the stage as it
# comes out of the fade, no frame brighter than the next (the meshes'
# warm-up at that frame draws no pixel of its own). The log is kept there as
# stage-start-log.txt.
set -u
shooter="$1"; fsdir="$2"; xshot="$3"; outdir="$4"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${RUN_PROGRAM_OWN_SCREEN:-}" ]; then
  RUN_PROGRAM_OWN_SCREEN=1 exec env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state" "$outdir"
rm -f "$outdir"/game*.bmp
cp "$shooter" "$work/bin/shooter"
ln -s "$fsdir" "$work/fs"
window="Torvo(HARWICK)"
err="$work/err.txt"
cd /
fail() { echo "$1"; cat "$work/out.txt" "$err"; kill -TERM "$pid" 2>/dev/null; exit 1; }
. "$here/drive.sh"   # lock step: the same game frames on any machine
warning_seen
# The first drawn frame comes after the effects' warm-up behind the fade:
# game frame 71 in lock step; the window leaves room on both sides.
export SHOOTER_FRAME_CAPTURE=56-86 SHOOTER_FRAME_CAPTURE_DIR="$outdir"
"$work/bin/shooter" -vga >"$work/out.txt" 2>"$err" &
pid=$!
await "=== \[1\]"
after 30
key_pause=18
for _ in 1 2; do key 5; done   # COIN 1
key_pause=0
key 1                          # START 1
await "the stage's first drawn frame"
await "^frame " 60
frames 30
kill -TERM "$pid"
wait "$pid"
status=$?
cp "$err" "$outdir/stage-start-log.txt"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
python3 "$here/check_stage_start.py" "$outdir" 56 86
