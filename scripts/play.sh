#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to pomu-plus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/app/pomu-plus "$@"
