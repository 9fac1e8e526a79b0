#!/usr/bin/env bash
# frametime.sh [BUILD] [SECONDS] [SIZE]: one play of the program of
# build/BUILD (default release) at the screen size SIZE (-vga, 640x480, by
# default), entered as at the cabinet: five coins and START 1; SECONDS
# (default 70) of play from the stage's start-up, then the program is ended
# and its end-of-run frame-time lines printed. Nothing is shot: player 1's
# life goes and the continue counts down, as it would for a player who
# walks away. Run it pinned for a figure of so many cores, for example
#   taskset -c 0,1 bash scripts/frametime.sh release 70
#   MESA_SHADER_CACHE_DISABLE=true taskset -c 0,1 bash scripts/frametime.sh
# The environment reaches the program (SHOOTER_FRAME_TRACE, LP_NUM_THREADS,
# MESA_SHADER_CACHE_DISABLE ...). FRAMETIME_LOG=FILE keeps its log.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/${1:-release}"
seconds="${2:-70}"
size="${3:--vga}"
if [ -z "${FRAMETIME_OWN_SCREEN:-}" ]; then
  FRAMETIME_OWN_SCREEN=1 exec env -u DISPLAY bash "$root/scripts/xvfb.sh" bash "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin/state" "$work/marker"
: >"$work/marker/warning"   # the warning was seen once: the logos come first
export SHOOTER_MARKER_DIR="$work/marker"
cp "$build/bin/shooter" "$work/bin/shooter"
ln -s "$build/fs" "$work/fs"
xkey="$build/bin/shooter_xkey"
window="Torvo(HARWICK)"
err="$work/err.txt"
cd /
"$work/bin/shooter" "$size" >"$work/out.txt" 2>"$err" &
pid=$!
# wait_for TEXT LIMIT: the log shows TEXT within LIMIT seconds.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    grep -q -- "$1" "$err" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "frametime.sh: no \"$1\" in the log" >&2
  kill -TERM "$pid" 2>/dev/null
  cat "$err" >&2
  exit 1
}
press() { "$xkey" "$window" keydown "$1" && sleep 0.2 && "$xkey" "$window" keyup "$1" && sleep 0.2; }
wait_for "=== \[1\]" 600
sleep 2
for _ in 1 2 3 4 5; do press 5; done   # COIN 1
press 1                                # START 1
wait_for "GameMgr: stage start-up" 600
sleep "$seconds"
kill -TERM "$pid"
wait "$pid"
[ -z "${FRAMETIME_LOG:-}" ] || cp "$err" "$FRAMETIME_LOG"
grep "frame time of the game" "$err"
