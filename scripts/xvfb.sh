#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb with a
# 24-bit screen large enough for every resolution the program offers. Xvfb
# picks a free display number itself, so parallel runs never share one, and
# -noreset keeps it accepting clients while the last one leaves.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
numfile="$(mktemp)"
Xvfb -displayfd 5 -screen 0 2048x1536x24 -nolisten tcp -noreset 5>"$numfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -f "$numfile"' EXIT
for _ in $(seq 1 200); do
  [ -s "$numfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "xvfb.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(tr -d '[:space:]' < "$numfile")"
export LIBGL_ALWAYS_SOFTWARE=1
# The command runs as a child so that SIGINT and SIGTERM sent to this script
# reach it (the program ends after its current frame).
"$@" &
child=$!
trap 'kill -TERM $child 2>/dev/null' INT TERM
status=0
wait $child || status=$?
# A wait cut short by a forwarded signal: wait again for the child's own end
# and status.
if [ $status -gt 128 ]; then
  status=0
  wait $child || status=$?
fi
exit $status
