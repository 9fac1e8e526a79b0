#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh debug|release [TARGET...]
# (every target without one). Output: build/<config>/bin/shooter beside
# build/<config>/fs/.
set -euo pipefail
config="${1:-debug}"
root="$(cd "$(dirname "$0")/.." && pwd)"
# One compiler cache on the machine for the project's builds.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/shooter-ccache}"
cmake -G Ninja -S "$root" -B "$root/build/$config" -DSHOOTER_CONFIG="$config" >/dev/null
ninja -C "$root/build/$config" "${@:2}"
