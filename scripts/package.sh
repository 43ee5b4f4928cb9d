#!/usr/bin/env bash
# Builds the Debian package of the game: an optimised tree with only the
# programs (preset "package", build/package), then cpack -G DEB. Prints the
# path of the .deb (build/package/pomu-plus_<version>_<arch>.deb); install it
# with `sudo apt install ./build/package/pomu-plus_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
cd build/package
rm -f pomu-plus_*.deb
cpack -G DEB >/dev/null
realpath pomu-plus_*.deb
# The stage service's own package, from the same tree (packaging/server/build-deb.sh).
cd ../.. && packaging/server/build-deb.sh build/package
