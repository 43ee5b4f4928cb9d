#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: prints nothing and changes nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev llvm lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libcurl4-openssl-dev libjsoncpp-dev libtinyxml2-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  openjdk-17-jdk-headless python3 python3-pil lame nginx-light
  fonts-noto-cjk fonts-dejavu-core fonts-lato python3-fonttools xdg-utils xdg-user-dirs
  xvfb xauth openbox
  dpkg-dev help2man lintian appstream desktop-file-utils bash-completion
  libboost-dev libsqlite3-dev libpq-dev libssl-dev libicu-dev zlib1g-dev
  postgresql python3-yaml haproxy wrk
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
