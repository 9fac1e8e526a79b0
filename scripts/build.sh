#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh debug|release [TARGET...]
# (every target without one). Output: build/<config>/bin/shooter beside
# build/<config>/fs/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
config="${1:-debug}"
shooter_configure "$config"
shooter_build "$config" "${@:2}"
