#!/usr/bin/env bash
# ctest_split.sh JOBS [SLOW_DIRS [REST_DIRS]]: runs the tests of build
# directories in ctest runs side by side, all started at once: the
# whole-program tests (label slow) of each directory of SLOW_DIRS, JOBS + 1
# at a time in each, and the other tests of each directory of REST_DIRS
# (default: SLOW_DIRS), JOBS at a time in each. The whole-program tests
# mostly wait on the program's paced frames, and run it in lock step, so that
# sharing the processors changes how long they take, not what they see; the
# others keep the processors busy to the end. The lists are comma-separated
# (default: the current directory); an entry DIR=LIB of REST_DIRS runs that
# directory's tests with LIB preloaded (the sanitizer build's). The reports
# follow in that order once all have ended; fails when any run fails.
set -u
jobs="$1"
IFS=, read -r -a slow_dirs <<<"${2:-.}"
IFS=, read -r -a rest_dirs <<<"${3:-${2:-.}}"
logs=()
pids=()
titles=()
trap 'rm -f "${logs[@]}"' EXIT
# run TITLE DIR JOBS -L|-LE LABEL [NAME=VALUE...]: one ctest run in the
# background, its report to a log.
run() {
  local title="$1" dir="$2" n="$3" select="$4" label="$5" log
  shift 5
  log="$(mktemp)"
  logs+=("$log")
  titles+=("$title")
  (cd "$dir" && exec env "$@" ctest --output-on-failure -j "$n" "$select" "$label") >"$log" 2>&1 &
  pids+=($!)
}
for entry in "${rest_dirs[@]}"; do
  dir="${entry%%=*}"
  preload=()
  [ "$dir" = "$entry" ] || preload=("LD_PRELOAD=${entry#*=}")
  run "the other tests of $dir" "$dir" "$jobs" -LE slow "${preload[@]}"
done
for dir in "${slow_dirs[@]}"; do
  run "the whole-program tests (label slow) of $dir" "$dir" "$((jobs + 1))" -L slow
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
for i in "${!pids[@]}"; do
  echo "== ${titles[$i]}"
  # The program's frame lines are left out of a failure's log.
  grep -v '^frame [0-9]*$' "${logs[$i]}"
done
exit $status
