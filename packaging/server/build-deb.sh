#!/usr/bin/env bash
# Makes pomu-server_<version>_<arch>.deb from the optimised package tree
# (default build/package, configured by scripts/package.sh): the program, a
# systemd unit with its own user, state folder and sandboxing, a config file
# in /etc, a man page; then checks it with lintian (no errors) and the unit
# with systemd-analyze verify. Prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/../.."
tree="${1:-build/package}"
[ -f "$tree/CMakeCache.txt" ] || cmake --preset package >/dev/null
cmake --build "$tree" -j "$(nproc)" --target pomu-server >/dev/null
program="$tree/server/pomu-server"
version="$("$program" --version | awk '{print $2}')"
arch="$(dpkg --print-architecture)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
here=packaging/server

install -D -m 0755 "$program" "$root/usr/bin/pomu-server"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/pomu-server"
install -D -m 0644 "$here/pomu-server.service" "$root/lib/systemd/system/pomu-server.service"
install -D -m 0644 "$here/pomu-server.conf" "$root/etc/pomu-server/pomu-server.conf"
install -D -m 0644 "$here/copyright" "$root/usr/share/doc/pomu-server/copyright"
install -d "$root/usr/share/man/man8"
gzip -9n < "$here/changelog" > "$root/usr/share/doc/pomu-server/changelog.gz"
help2man --no-info --section 8 --name "the Pomu+ stage service" --include "$here/pomu-server.h2m" \
    "$program" | gzip -9n > "$root/usr/share/man/man8/pomu-server.8.gz"

# The libraries it links, as dpkg-shlibdeps finds them.
scan="$(mktemp -d)"
mkdir "$scan/debian"
printf 'Source: pomu-server\n\nPackage: pomu-server\nArchitecture: any\n' > "$scan/debian/control"
shlibs="$(cd "$scan" && dpkg-shlibdeps -O -e "$root/usr/bin/pomu-server" | sed -n 's/^shlibs:Depends=//p')"
rm -rf "$scan"
[ -n "$shlibs" ] || { echo "build-deb.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }

install -d "$root/DEBIAN"
echo /etc/pomu-server/pomu-server.conf > "$root/DEBIAN/conffiles"
cat > "$root/DEBIAN/control" <<CONTROL
Package: pomu-server
Version: $version
Architecture: $arch
Maintainer: Pomu+ developers <games@pomu.example.org>
Depends: $shlibs
Suggests: postgresql
Section: net
Priority: optional
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Description: stage service of the Pomu+ puzzle game
 pomu-server keeps players' stages in SQLite or PostgreSQL, proves each
 one clearable by playing the drop its author sends with the game's own
 rules, and serves pages of stages, plays, a daily challenge and the
 game's additional stages over HTTP.
CONTROL
out="$tree/pomu-server_${version}_${arch}.deb"
# The same bytes from every build: the files' times clamped to the release's
# date (scripts/package.sh sets it), dpkg-deb packing them in name order.
chmod 0755 "$root"
find "$root" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null

# lintian warns when it runs as root (as CI does); its findings are what count.
status=0
findings="$(lintian --fail-on error "$out" 2>&1)" || status=$?
grep -v '^running with root privileges' <<<"$findings" >&2 || true
[ "$status" -eq 0 ] || { echo "build-deb.sh: lintian found errors" >&2; exit 1; }
# The unit checked as installed: the package over the system's own units.
unit="$(mktemp -d)"
cp -a /lib/systemd/system "$unit/system-units"
dpkg-deb -x "$out" "$unit"
cp -an "$unit/system-units/." "$unit/lib/systemd/system/"
SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no --root="$unit" /lib/systemd/system/pomu-server.service
rm -rf "$unit"
realpath "$out"
