#!/usr/bin/env bash
# Sets up, builds and runs every test of both configurations.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs="$(nproc)"
for config in debug release; do
  echo "== $config"
  bash "$root/scripts/build.sh" "$config"
  (cd "$root/build/$config" && bash "$root/scripts/xvfb.sh" ctest --output-on-failure -j "$jobs" --timeout 300)
done
echo "== fuzz"
bash "$root/scripts/fuzz.sh"
