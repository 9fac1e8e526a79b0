#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh debug|release
# Output: build/<config>/bin/shooter beside build/<config>/fs/.
set -euo pipefail
config="${1:-debug}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -G Ninja -S "$root" -B "$root/build/$config" -DSHOOTER_CONFIG="$config" >/dev/null
ninja -C "$root/build/$config"
