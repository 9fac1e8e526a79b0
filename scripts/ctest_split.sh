#!/usr/bin/env bash
# ctest_split.sh JOBS [SLOW_DIRS [REST_DIRS]]: runs the tests of build
# directories in ctest runs side by side. The whole-program tests (label
# slow) of every directory of SLOW_DIRS start at once, JOBS + 1 at a time in
# each: they mostly wait on the program's paced frames, and run it in lock
# step, so that sharing the processors changes how long they take, not what
# they see. Beside them run the other tests of each directory of REST_DIRS
# (default: SLOW_DIRS), a directory after another, JOBS at a time. The lists
# are comma-separated (default: the current directory); an entry DIR=LIB of
# REST_DIRS runs that directory's tests with LIB preloaded (the sanitizer
# build's). The slow runs' reports follow the others'; fails when any run
# fails.
set -u
jobs="$1"
IFS=, read -r -a slow_dirs <<<"${2:-.}"
IFS=, read -r -a rest_dirs <<<"${3:-${2:-.}}"
logs=()
pids=()
trap 'rm -f "${logs[@]}"' EXIT
for dir in "${slow_dirs[@]}"; do
  log="$(mktemp)"
  logs+=("$log")
  (cd "$dir" && exec ctest --output-on-failure -j "$((jobs + 1))" -L slow) >"$log" 2>&1 &
  pids+=($!)
done
status=0
for entry in "${rest_dirs[@]}"; do
  dir="${entry%%=*}"
  preload=()
  [ "$dir" = "$entry" ] || preload=("LD_PRELOAD=${entry#*=}")
  echo "== the other tests of $dir"
  (cd "$dir" && exec env "${preload[@]}" ctest --output-on-failure -j "$jobs" -LE slow) || status=1
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "== the whole-program tests (label slow) of ${slow_dirs[$i]}"
  # The program's frame lines are left out of a failure's log.
  grep -v '^frame [0-9]*$' "${logs[$i]}"
done
exit $status
