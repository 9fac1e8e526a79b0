#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb with a
# 24-bit screen large enough for every resolution the program offers. Xvfb
# picks a free display number itself, so parallel runs never share one.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
numfile="$(mktemp)"
Xvfb -displayfd 5 -screen 0 2048x1536x24 -nolisten tcp 5>"$numfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -f "$numfile"' EXIT
for _ in $(seq 1 200); do
  [ -s "$numfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "xvfb.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(tr -d '[:space:]' < "$numfile")"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
