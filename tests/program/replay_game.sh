#!/usr/bin/env bash
# replay_game.sh SHOOTER FS XSHOT REPLAY OUTDIR: the recorded game REPLAY
# (written by record_game.sh) played back twice, side by side, each by the
# debug program under -REPLAY in a directory of its own with the file as
# "replay/replay.dat" and on an X display of its own: coins and START at
# the cabinet as when recording, then the stage frames from the file; at
# its end the mode selection opens. The two logs (OUTDIR/replay-log-1.txt,
# -2.txt) are checked by check_replay.py: the mode changes in order, the
# objects woken and beaten, the shots, hits and scores, and the same
# figures in both runs as in the recording (replay-figures.txt beside
# REPLAY); and the mode-select menu taken from the first run's
# window at the end (OUTDIR/replay-select.bmp) for its rows of text.
set -u
shooter="$(realpath "$1")"; fsdir="$(realpath "$2")"; xshot="$(realpath "$3")"; replay="$(realpath "$4")"
outdir="$5"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$outdir"
if [ "${REPLAY_RUN:-}" = "" ]; then
  status=0
  for run in 1 2; do
    REPLAY_RUN=$run env -u DISPLAY bash "$here/../../scripts/xvfb.sh" bash "$0" "$@" >"$outdir/replay-out-$run.txt" 2>&1 &
    eval "job$run=\$!"
  done
  wait "$job1" || { echo "run 1 failed"; status=1; }
  wait "$job2" || { echo "run 2 failed"; status=1; }
  [ $status -eq 0 ] || { cat "$outdir/replay-out-1.txt" "$outdir/replay-out-2.txt"; exit 1; }
  exec python3 "$here/check_replay.py" "$outdir/replay-log-1.txt" "$outdir/replay-log-2.txt" "$outdir/replay-select.bmp" \
    "$(dirname "$replay")/replay-figures.txt"
fi
. "$here/replay_drive.sh"
drive_setup
trap 'rm -rf "$work"' EXIT
cp "$replay" "$work/bin/replay/replay.dat"
drive_to_stage -REPLAY
await "TotalResultStart Player = 2"
await "replay: the file ends"
await "GameMgr: play ends"
after 60
if [ "$REPLAY_RUN" = 1 ]; then window_shot "$outdir/replay-select.bmp" || fail "no picture"; fi
kill -TERM "$pid"
wait "$pid"
status=$?
cp "$err" "$outdir/replay-log-$REPLAY_RUN.txt"
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
