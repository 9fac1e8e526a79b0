#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (build/sanitize: clang,
# AddressSanitizer and UBSan on every library, see common.sh) and runs each
# for a short time: scripts/fuzz.sh [--build|--run] [seconds]
# (--build only builds, --run only runs what was built). The targets run
# SHOOTER_JOBS at a time, each for the seconds given (or FUZZ_SECONDS); by
# default the run takes about FUZZ_BUDGET seconds (50) however many cores
# share it: each target gets its share, from 2 to 20 seconds (its seeds run first:
# those of tests/fuzz/<name>/seeds and those the seed tests write with the
# writers into build/sanitize/fuzz-seeds/<name>).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_step=1
run_step=1
case "${1:-}" in
  --build) run_step=0; shift ;;
  --run) build_step=0; shift ;;
esac
seconds="${1:-${FUZZ_SECONDS:-}}"
root="$shooter_root"
build="$root/build/sanitize"
# Every folder under tests/fuzz with a CMakeLists.txt is a target fuzz_<folder>.
targets=()
for d in "$root"/tests/fuzz/*/CMakeLists.txt; do
  targets+=("fuzz_$(basename "$(dirname "$d")")")
done

if [ $build_step = 1 ]; then
  shooter_configure_sanitize
  ninja -C "$build" -j "$shooter_jobs" "${targets[@]}" tests_fuzz
fi
[ $run_step = 1 ] || exit 0
if [ -z "$seconds" ]; then
  seconds=$(( ${FUZZ_BUDGET:-50} * shooter_jobs / ${#targets[@]} ))
  [ "$seconds" -ge 2 ] || seconds=2
  [ "$seconds" -le 20 ] || seconds=20
fi

shooter_sanitize_env
mkdir -p "$build/artifacts"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
# The seeds the seed tests make with the writers (numbers at and past the
# ends of their types in every field, and the writers' own files), one
# folder a target, written afresh each run.
made="$build/fuzz-seeds"
rm -rf "$made"
mkdir -p "$made"
if ! SHOOTER_FUZZ_SEEDS="$made" "$build/tests/tests_fuzz" --gtest_filter='*NumbersAtTheEndsOfTheirTypes*' \
    >"$logs/seeds.log" 2>&1; then
  tail -40 "$logs/seeds.log"
  echo "fuzz: the seed tests failed"
  exit 1
fi
# run_one TARGET: runs it over a fresh corpus and its seeds; its output goes
# to $logs/TARGET.log and its status to $logs/TARGET.status.
run_one() {
  local t="$1" name="${1#fuzz_}" corpus status=0
  corpus="$(mktemp -d)"
  local seeds=()
  [ -d "$root/tests/fuzz/$name/seeds" ] && seeds=("$root/tests/fuzz/$name/seeds")
  [ -d "$made/$name" ] && seeds+=("$made/$name")
  # A crash's or a slow input's file goes to build/sanitize/artifacts, never
  # into the working directory.
  (cd "$build" && exec "$build/fuzz/$t" -max_total_time="$seconds" -timeout=60 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" "${seeds[@]}") >"$logs/$t.log" 2>&1 || status=$?
  rm -rf "$corpus"
  echo $status >"$logs/$t.status"
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$shooter_jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait
failed=0
for t in "${targets[@]}"; do
  echo "== $t for ${seconds}s"
  if [ "$(cat "$logs/$t.status")" != 0 ]; then
    tail -40 "$logs/$t.log"
    failed=1
  else
    grep -E 'stat::number_of_executed_units' "$logs/$t.log" || true
  fi
done
[ $failed = 0 ] || exit 1
echo "fuzz: all targets ran clean"
