#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh debug|release
# Output: build/<config>/bin/shooter beside build/<config>/fs/.
set -euo pipefail
config="${1:-debug}"
root="$(cd "$(dirname "$0")/.." && pwd)"
# One compiler cache for every clone of the project on this machine: paths
# are taken relative to the clone, so a fresh clone reuses earlier results.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/shooter-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -G Ninja -S "$root" -B "$root/build/$config" -DSHOOTER_CONFIG="$config" >/dev/null
ninja -C "$root/build/$config"
