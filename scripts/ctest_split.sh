#!/usr/bin/env bash
# ctest_split.sh JOBS: from a build directory, runs its tests in two ctest
# runs side by side: the whole-program tests (label slow), JOBS + 1 at a
# time, and the rest, JOBS at a time under nice 10. The slow run's report follows
# the other's; fails when either run fails.
set -u
jobs="$1"
slow_log="$(mktemp)"
trap 'rm -f "$slow_log"' EXIT
ctest --output-on-failure -j "$((jobs + 1))" --timeout 300 -L slow >"$slow_log" 2>&1 &
slow=$!
nice -n 10 ctest --output-on-failure -j "$jobs" --timeout 300 -LE slow
rest=$?
slow_status=0
wait "$slow" || slow_status=$?
echo "== the whole-program tests (label slow)"
cat "$slow_log"
[ "$rest" -eq 0 ] && [ "$slow_status" -eq 0 ]
