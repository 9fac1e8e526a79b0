#!/usr/bin/env bash
# Sets up, builds and runs every test: the release configuration whole; the
# debug configuration's unit and gl tests in the sanitizer build
# (build/sanitize: clang, AddressSanitizer and UBSan, see common.sh) and its
# whole-program tests in the plain debug build (build/debug, only the program
# and its tools built); the sanitizer build's program runs the tour of modes
# and tools. Every configuration is built first; then the whole-program tests
# of the three builds run beside the other tests (scripts/ctest_split.sh), and
# each fuzz target of the sanitizer build for a short time. Fails, too, when
# it left a file in the checkout.
# SHOOTER_JOBS caps the parallel jobs (default: the cores this process may
# use). scripts/buildtime.sh times the stages (SHOOTER_STAGE_TIMES, see
# scripts/common.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
clean_before="$(shooter_clean_status)"
shooter_stage setup bash "$shooter_root/scripts/setup.sh"
echo "== build"
shooter_stage "configure debug" shooter_configure debug
shooter_stage "build debug" shooter_build debug program shooter_xshot shooter_xkey
shooter_stage "configure sanitize" shooter_configure_sanitize
shooter_stage "build sanitize" shooter_build sanitize
shooter_stage "configure release" shooter_configure release
shooter_stage "build release" shooter_build release
echo "== tests"
shooter_sanitize_env
shooter_stage "tests" shooter_ctest debug,release,sanitize sanitize,release
echo "== fuzz"
shooter_stage "fuzz run" bash "$shooter_root/scripts/fuzz.sh" --run
shooter_clean_check "$clean_before"
