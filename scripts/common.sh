# Shell functions the build and test scripts share; sourced, not run.
# SHOOTER_JOBS caps the parallel jobs of builds, tests and fuzz runs (default:
# the cores this process may use, so `taskset -c 0,1` gives 2).

shooter_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shooter_jobs="${SHOOTER_JOBS:-$(nproc)}"

# One compiler cache on the machine for the project's builds, shared by every
# clone: paths under the repository are hashed relative to it. Both
# configurations and the fuzz build take some 150 MB of it, well inside
# ccache's default limit.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/shooter-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$shooter_root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The base-board library's version banners carry the build's date and time:
# cached all the same (a cached object keeps the time of its first build).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

# shooter_configure debug|release [cmake option...]: build/<config>.
shooter_configure() {
  local config="$1"
  cmake -G Ninja -S "$shooter_root" -B "$shooter_root/build/$config" -DSHOOTER_CONFIG="$config" "${@:2}" >/dev/null
}

# shooter_configure_sanitize: build/sanitize, the debug configuration compiled
# by clang with AddressSanitizer and UndefinedBehaviorSanitizer (the first
# report stops the program) and libFuzzer's coverage: its test programs run
# the unit and gl tests under the sanitizers, and its fuzz targets
# (scripts/fuzz.sh) share its libraries.
shooter_sanitize_flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
shooter_configure_sanitize() {
  CC=clang CXX=clang++ cmake -G Ninja -S "$shooter_root" -B "$shooter_root/build/sanitize" \
    -DSHOOTER_CONFIG=debug -DSHOOTER_FUZZ=ON -DSHOOTER_BENCH=OFF \
    -DCMAKE_C_FLAGS="$shooter_sanitize_flags" -DCMAKE_CXX_FLAGS="$shooter_sanitize_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" "$@" >/dev/null
}

# The sanitizers' run-time settings: leaks checked at exit, reported leaks of
# the GL driver and the X libraries suppressed (scripts/lsan.supp).
shooter_sanitize_env() {
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$shooter_root/scripts/lsan.supp:print_suppressions=0"
}

# shooter_build debug|release|sanitize [target...]: every target without one.
shooter_build() {
  ninja -C "$shooter_root/build/$1" -j "$shooter_jobs" "${@:2}"
}

# shooter_ctest SLOW_CONFIGS [REST_CONFIGS]: the whole-program tests (label
# slow) of each build/CONFIG of SLOW_CONFIGS beside the other tests of each of
# REST_CONFIGS (default: the same; comma-separated lists), the gl tests under
# a private Xvfb (scripts/ctest_split.sh); the sanitizer build's tests with
# the GL driver kept loaded (tests/support/KeepModulesLoaded.c). Then the
# GoogleTest cases each of REST_CONFIGS' test programs ran.
shooter_ctest() {
  local slow=() rest=() config dir status=0 slow_dirs="" rest_dirs=""
  IFS=, read -r -a slow <<<"$1"
  IFS=, read -r -a rest <<<"${2:-$1}"
  for config in "${slow[@]}"; do slow_dirs+="${slow_dirs:+,}$shooter_root/build/$config"; done
  for config in "${rest[@]}"; do
    dir="$shooter_root/build/$config"
    rm -rf "$dir/tests/results"
    mkdir -p "$dir/tests/results"
    [ "$config" != sanitize ] || dir+="=$shooter_root/build/sanitize/lib/libshooter_keep_modules.so"
    rest_dirs+="${rest_dirs:+,}$dir"
  done
  bash "$shooter_root/scripts/xvfb.sh" bash "$shooter_root/scripts/ctest_split.sh" \
    "$shooter_jobs" "$slow_dirs" "$rest_dirs" || status=$?
  for config in "${rest[@]}"; do
    python3 "$shooter_root/scripts/gtest_totals.py" "$config" "$shooter_root/build/$config/tests/results" || status=1
  done
  return $status
}

# shooter_clean_check BEFORE: fails when the checkout holds a file (not
# ignored by git) or a change that the status BEFORE (git status --porcelain,
# taken at the start) did not: the tests, tools and fuzz runs write only
# under build/. Nothing to check outside a git checkout.
shooter_clean_status() {
  git -C "$shooter_root" status --porcelain --untracked-files=all 2>/dev/null || true
}
shooter_clean_check() {
  local after new
  after="$(shooter_clean_status)"
  new="$(comm -13 <(printf '%s\n' "$1" | sort) <(printf '%s\n' "$after" | sort) | sed '/^$/d')"
  [ -z "$new" ] && return 0
  echo "the test command left files in the checkout (they belong under build/):"
  printf '%s\n' "$new"
  return 1
}

# shooter_stage NAME COMMAND...: runs a stage of the test command. With
# SHOOTER_STAGE_TIMES=FILE it appends "NAME<TAB>wall<TAB>user<TAB>sys" (seconds,
# children included) to FILE.
shooter_stage() {
  local name="$1"
  shift
  if [ -z "${SHOOTER_STAGE_TIMES:-}" ]; then
    "$@"
    return
  fi
  local TIMEFORMAT="$name"$'\t%R\t%U\t%S'
  { time "$@" 2>&3; } 3>&2 2>>"$SHOOTER_STAGE_TIMES"
}
