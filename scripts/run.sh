#!/usr/bin/env bash
# Sets up, builds and runs the game: scripts/run.sh [options for shooter]
# SHOOTER_CONFIG=release picks the release configuration (default debug).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
config="${SHOOTER_CONFIG:-debug}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$config" program
cd "$root/build/$config/bin"
exec bash "$root/scripts/xvfb.sh" ./shooter "$@"
