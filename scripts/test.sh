#!/usr/bin/env bash
# Sets up, builds and runs every test of both configurations, then builds the
# fuzz targets and runs each for a short time. SHOOTER_JOBS caps the parallel
# jobs (default: the cores this process may use). scripts/buildtime.sh times
# the stages (SHOOTER_STAGE_TIMES, see scripts/common.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
shooter_stage setup bash "$shooter_root/scripts/setup.sh"
for config in debug release; do
  echo "== $config"
  shooter_stage "configure $config" shooter_configure "$config"
  shooter_stage "build $config" shooter_build "$config"
  shooter_stage "tests $config" shooter_ctest "$config"
done
echo "== fuzz"
shooter_stage "fuzz build" bash "$shooter_root/scripts/fuzz.sh" --build
shooter_stage "fuzz run" bash "$shooter_root/scripts/fuzz.sh" --run
