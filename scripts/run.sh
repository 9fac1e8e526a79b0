#!/usr/bin/env bash
# Sets up, builds and runs the game: scripts/run.sh [options for shooter]
# The release configuration by default: the cabinet's power-on, the attract
# loop, coins and START, as a player meets it. SHOOTER_CONFIG=debug runs the
# debug configuration instead (developers' mode-select menu, debug menu,
# viewers; resolution options such as -vga). Without a DISPLAY the program
# runs under a private Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
config="${SHOOTER_CONFIG:-release}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$config" program
cd "$root/build/$config/bin"
exec bash "$root/scripts/xvfb.sh" ./shooter "$@"
