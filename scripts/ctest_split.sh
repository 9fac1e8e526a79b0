#!/usr/bin/env bash
# ctest_split.sh JOBS [SLOW_DIR [REST_DIR]]: runs tests of build directories
# in two ctest runs side by side: the whole-program tests (label slow) of
# SLOW_DIR, JOBS + 1 at a time, and the other tests of REST_DIR, JOBS at a
# time (both directories default to the current one). The whole-program
# tests run the program in lock step, so that sharing the processors changes
# how long they take, not what they see. The slow run's report follows the
# other's; fails when either run fails. With SHOOTER_TEST_PRELOAD set (the
# sanitizer build), the other tests run with that library preloaded.
set -u
jobs="$1"
slow_dir="${2:-.}"
rest_dir="${3:-$slow_dir}"
slow_log="$(mktemp)"
trap 'rm -f "$slow_log"' EXIT
(cd "$slow_dir" && exec ctest --output-on-failure -j "$((jobs + 1))" -L slow) >"$slow_log" 2>&1 &
slow=$!
preload=()
[ -z "${SHOOTER_TEST_PRELOAD:-}" ] || preload=("LD_PRELOAD=$SHOOTER_TEST_PRELOAD")
rest_run() {
  (cd "$rest_dir" && exec env "${preload[@]}" ctest --output-on-failure -j "$jobs" "$@")
}
rest_run -LE slow
rest=$?
slow_status=0
wait "$slow" || slow_status=$?
echo "== the whole-program tests (label slow)"
# The program's frame lines are left out of a failure's log.
grep -v '^frame [0-9]*$' "$slow_log"
[ "$rest" -eq 0 ] && [ "$slow_status" -eq 0 ]
