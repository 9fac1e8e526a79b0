#!/usr/bin/env bash
# Times the test command (scripts/test.sh) from fresh build directories and
# prints each stage's wall-clock and CPU seconds (user + system, children
# included): scripts/buildtime.sh [--cold]
# --cold also starts from an empty compiler cache (a directory made for the
# run and removed after it). For a 2-core figure: taskset -c 0,1 scripts/buildtime.sh --cold
set -euo pipefail
source "$(dirname "$0")/common.sh"
cold=0
case "${1:-}" in
  --cold) cold=1 ;;
  "") ;;
  *) echo "usage: scripts/buildtime.sh [--cold]" >&2; exit 2 ;;
esac

rm -rf "$shooter_root/build/debug" "$shooter_root/build/release" "$shooter_root/build/sanitize" "$shooter_root/build/fuzz"
times_file="$(mktemp)"
cleanup=("$times_file")
if [ $cold = 1 ]; then
  CCACHE_DIR="$(mktemp -d)"
  export CCACHE_DIR
  cleanup+=("$CCACHE_DIR")
fi
trap 'rm -rf "${cleanup[@]}"' EXIT

echo "buildtime: $shooter_jobs jobs, compiler cache $CCACHE_DIR$([ $cold = 1 ] && echo ' (empty)')"
status=0
SHOOTER_STAGE_TIMES="$times_file" bash "$shooter_root/scripts/test.sh" || status=$?

awk -F'\t' '
  BEGIN { printf "%-18s %10s %10s\n", "stage", "wall s", "cpu s" }
  { printf "%-18s %10.1f %10.1f\n", $1, $2, $3 + $4; wall += $2; cpu += $3 + $4 }
  END { printf "%-18s %10.1f %10.1f\n", "total", wall, cpu }' "$times_file"
[ $cold = 1 ] && echo "compiler cache at the end: $(du -sh "$CCACHE_DIR" | cut -f1)"
exit $status
