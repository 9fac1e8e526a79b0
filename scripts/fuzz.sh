#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on every
# library) and runs each for a short time: scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-20}}"
# One compiler cache on the machine for the project's builds.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/shooter-ccache}"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" -DSHOOTER_CONFIG=debug -DSHOOTER_FUZZ=ON \
  -DSHOOTER_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
  >/dev/null
# Every folder under tests/fuzz with a CMakeLists.txt is a target fuzz_<folder>.
targets=""
for d in "$root"/tests/fuzz/*/CMakeLists.txt; do
  targets="$targets fuzz_$(basename "$(dirname "$d")")"
done
ninja -C "$build" $targets
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
for t in $targets; do
  corpus="$(mktemp -d)"
  seeds=()
  name="${t#fuzz_}"
  [ -d "$root/tests/fuzz/$name/seeds" ] && seeds=("$root/tests/fuzz/$name/seeds")
  echo "== $t for ${seconds}s"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" "${seeds[@]}" \
    2>"$corpus.log" || { tail -40 "$corpus.log"; rm -rf "$corpus" "$corpus.log"; exit 1; }
  grep -E 'stat::number_of_executed_units' "$corpus.log" || true
  rm -rf "$corpus" "$corpus.log"
done
echo "fuzz: all targets ran clean"
