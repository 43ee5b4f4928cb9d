#!/usr/bin/env bash
# Installs what is missing, builds pomu-server and starts it on loopback with
# SQLite (build/server/stages.db) and the web page (build/web, when
# scripts/web.sh has made it), so one process serves the whole online game.
# The first start imports the bundled additional stages. Extra arguments go
# to `pomu-server serve` (e.g. --listen 127.0.0.1:9000).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pomu-server pomu-stages
mkdir -p build/server
database="sqlite:build/server/stages.db"
server=build/default/server/pomu-server
if [ ! -e build/server/stages.db ]; then
  build/default/tools/pomu-stages publish tools/stages/additional build/server/published >/dev/null
  "$server" import build/server/published --database "$database"
fi
site=()
if [ -f build/web/index.html ]; then
  site=(--site build/web)
else
  echo "server.sh: no page in build/web (scripts/web.sh makes it); serving the API and the game's stages only" >&2
fi
exec "$server" serve --database "$database" "${site[@]}" "$@"
