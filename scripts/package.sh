#!/usr/bin/env bash
# Builds the Debian package of the game: an optimised tree with only the
# programs (preset "package", by default in build/package; the one argument
# names another folder), then cpack -G DEB, and beside it the stage service's
# <tree>/pomu-server_<version>_<arch>.deb. Prints the path of the game's .deb
# (<tree>/pomu-plus_<version>_<arch>.deb); install it with
# `sudo apt install ./build/package/pomu-plus_*.deb`.
#
# The programs are built with Debian's build flags (dpkg-buildflags with every
# hardening feature: stack protector, fortified functions, bind-now, PIE), and
# the package is reproducible: the same sources give the same bytes from any
# folder (-ffile-prefix-map maps the sources' path away, SOURCE_DATE_EPOCH is
# the release's date, and dpkg-deb packs the files in name order with their
# times clamped to it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
sources=$(pwd)
tree=$(realpath -m "${1:-build/package}")

export SOURCE_DATE_EPOCH=1798113600  # the release in packaging/changelog
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The programs are shipped stripped and without a debug-symbols package: no -g,
# which would only make the build a third slower.
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compilers'.
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The install step (which cpack runs) builds only what it installs: without
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY it would first build the tree's whole
# "all" target, the fuzz corpora's replay programs and the example too. The
# package's programs are built here by name, the stage service by build-deb.sh.
cmake -S . --preset package -B "$tree" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$tree" -j "${POMU_PACKAGE_JOBS:-$(nproc)}" \
  --target pomu-plus pomu-stages pomu_package_docs pomu_package_fonts
cd "$tree"
rm -rf pomu-plus_*.deb _CPack_Packages/Linux/DEB
cpack -G DEB >/dev/null
deb=$(realpath pomu-plus_*.deb)

# cpack's archives keep the build's file times and its own order: unpack the
# package and pack it again with dpkg-deb, which sorts and clamps them.
stage=$(mktemp -d "$tree/repack.XXXXXX")
trap 'rm -rf "$stage"' EXIT
dpkg-deb -R "$deb" "$stage/root"
find "$stage/root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$stage/root" "$deb" >/dev/null
# The stage service's own package, from the same tree (packaging/server/build-deb.sh).
(cd "$sources" && packaging/server/build-deb.sh "$tree" >/dev/null)
echo "$deb"
