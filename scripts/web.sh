#!/usr/bin/env bash
# Builds the game for the web (WebAssembly, emscripten): the page into build/web/
# (nothing else: it is what is published), the CMake tree and the test programs
# into build/web-cmake/.
#
#   scripts/web.sh           installs what is missing, builds the libraries once, builds the game
#   scripts/web.sh --test    the same, then runs the web build's tests under node
#                            (and builds the desktop pomu-plus they compare with, and the
#                            pomu-server beside it, unless POMU_DESKTOP_PROGRAM names one,
#                            such as build/asan/app/pomu-plus)
#                            and the page's tests in Debian's chromium
#   scripts/web.sh --serve [PORT]   builds, then serves build/web/ on 127.0.0.1:PORT
#                            (default 8080) and prints the address
#   scripts/web.sh --bench   builds, then runs the page's benchmarks in Debian's chromium
#                            (bench/web/page_bench.mjs; scripts/bench.sh runs them too)
#
# The libraries (SDL2 and its image, font and sound libraries, Box2D, jsoncpp,
# tinyxml2, freetype, GoogleTest) are built from Debian's source packages into
# a cache folder outside the checkout, one folder per set of source versions
# and flags:
#   ${XDG_CACHE_HOME:-~/.cache}/pomu-plus/web-libs/<key>
# The source packages come through a private APT configuration (deb-src lines
# for this machine's Debian suites, own lists folder); /etc/apt is not changed.
# POMU_WEB_JOBS sets the parallel jobs (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
run_bench=0
serve_port=""
while [ $# -gt 0 ]; do
  case "$1" in
    --test) run_tests=1 ;;
    --bench) run_bench=1 ;;
    --serve)
      serve_port=8080
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then serve_port=$2; shift; fi
      [ "$serve_port" -ge 1 ] && [ "$serve_port" -le 65535 ] || { echo "web: --serve: no such port $serve_port" >&2; exit 2; } ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

jobs=${POMU_WEB_JOBS:-6}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pomu-plus
# Debian's emcc finds its JavaScript helpers (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

# --- Tools -------------------------------------------------------------------
# The fonts are the ones the programs use under node (the build's font list);
# python3-fonttools makes the page's subsets of them.
tools=(emscripten dpkg-dev cmake ninja-build googletest nodejs fonts-dejavu-core fonts-noto-cjk fonts-lato python3-fonttools)
# The page's tests and benchmarks run in Debian's chromium.
if [ $run_tests -eq 1 ] || [ $run_bench -eq 1 ]; then tools+=(chromium); fi
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The node on PATH may come from elsewhere than Debian; any node 18 or newer does.
if command -v node >/dev/null; then missing=("${missing[@]/nodejs}"); fi
read -r -a missing <<<"${missing[*]}"
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "web: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- Source packages through a private APT configuration --------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir"/lists/partial "$apt_dir"/archives/partial "$apt_dir"/sources.list.d "$apt_dir"/cache
: >"$apt_dir/sources.list"
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::Cache::archives "$apt_dir/archives";
APT::Sandbox::User "$(id -un)";
EOF
export APT_CONFIG=$apt_dir/apt.conf

# deb-src twins of the machine's Debian sources (one-line and deb822 files).
write_source_lines() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | grep -i 'debian' | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' || true
  done >"$apt_dir/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One stanza per paragraph; keep the Debian ones and make them source stanzas.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done >"$apt_dir/sources.list.d/debian-src.sources"
}
write_source_lines
if ! compgen -G "$apt_dir/lists/*_Sources*" >/dev/null; then
  echo "web: reading Debian's source package lists"
  apt-get update -qq
fi

src_packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer box2d libjsoncpp tinyxml2 freetype)
# The .dsc names carry the versions the lists offer (no network).
dscs=$(apt-get source --print-uris -qq "${src_packages[@]}" | awk '{ print $2 }' | grep '\.dsc$' | sort)
[ "$(wc -l <<<"$dscs")" -eq ${#src_packages[@]} ] || { echo "web: source packages not found: $dscs" >&2; exit 1; }
gtest_version=$(dpkg-query -W -f='${Version}' googletest)

# --- Library flags (part of the cache key) -----------------------------------
# -fexceptions: jsoncpp throws where the game catches (too deeply nested documents).
common_flags="-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_FLAGS=-fexceptions"
declare -A lib_flags=(
  [libsdl2]="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF"
  [libsdl2-image]="-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF"
  [libsdl2-ttf]="-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF"
  [libsdl2-mixer]="-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_FLAC_DRFLAC=ON -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_SAMPLES=OFF"
  [box2d]="-DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF"
  [libjsoncpp]="-DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF"
  [tinyxml2]="-Dtinyxml2_BUILD_TESTING=OFF"
  [freetype]="-DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON"
  [googletest]="-DINSTALL_GTEST=ON -DBUILD_GMOCK=ON"
)
# Built in this order: SDL2_ttf needs freetype, the SDL2 libraries need SDL2.
build_order=(freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer box2d libjsoncpp tinyxml2 googletest)

emcc_version=$(emcc --version | head -1)
key_text=$(
  echo "$emcc_version"; echo "$dscs"; echo "googletest $gtest_version"; echo "$common_flags"
  for p in "${build_order[@]}"; do echo "$p: ${lib_flags[$p]}"; done
)
key=$(sha256sum <<<"$key_text" | cut -c1-16)
prefix=$cache/web-libs/$key
checks_dir=$(pwd)/cmake/web-checks

# --- Configure checks answered ahead ------------------------------------------
# SDL2's configure asks emcc about 160 questions about its C library, each a
# compile and a link (four minutes on one core). Their answers depend only on
# the emscripten package, the source package and the flags: cmake/web-checks/
# <package>.cmake holds them for one such set, named on its first line. When
# that line is this build's, the file pre-sets the answers (cmake -C) and the
# configure asks nothing; otherwise the configure asks, and web.sh writes what
# it found to <prefix>/web-checks/<package>.cmake, ready to replace the file.
answered_packages=(libsdl2)
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
checks_line() { # PACKAGE
  echo "# emscripten $emscripten_version, $(grep "^${1}_" <<<"$dscs"), $common_flags ${lib_flags[$1]}"
}
# The cached results of check_* calls (HAVE_*, and SDL2's two others).
write_check_answers() { # BUILD_DIR PACKAGE OUT
  { checks_line "$2"
    echo "# The configure's check results for this set (made by scripts/web.sh)."
    grep -E '^(HAVE_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=' "$1/CMakeCache.txt" |
      sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$3"
}

build_libraries() {
  local work=$cache/web-libs/$key.work
  rm -rf "$work" && mkdir -p "$work/src"
  echo "web: building the libraries into $prefix"
  (cd "$work/src" && apt-get source -qq "${src_packages[@]}" >/dev/null)
  local p dir
  for p in "${build_order[@]}"; do
    if [ "$p" = googletest ]; then
      dir=/usr/src/googletest
    else
      dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$p-[0-9]*")
      # box2d's source folder is named after the package, the others after the library.
      [ -n "$dir" ] || { echo "web: no source folder for $p" >&2; exit 1; }
    fi
    local answers=() answered=0 started=$SECONDS
    if [[ " ${answered_packages[*]} " == *" $p "* ]]; then
      answered=1
      if [ -f "$checks_dir/$p.cmake" ] && [ "$(head -1 "$checks_dir/$p.cmake")" = "$(checks_line "$p")" ]; then
        answers=(-C "$checks_dir/$p.cmake")
        answered=2
      fi
    fi
    # shellcheck disable=SC2086
    emcmake cmake "${answers[@]}" -S "$dir" -B "$work/build/$p" -G Ninja $common_flags ${lib_flags[$p]} \
      -DCMAKE_INSTALL_PREFIX="$prefix.partial" -DCMAKE_PREFIX_PATH="$prefix.partial" \
      -DCMAKE_FIND_ROOT_PATH="$prefix.partial" >"$work/$p.log" 2>&1 \
      || { tail -30 "$work/$p.log"; exit 1; }
    if [ $answered -eq 1 ]; then
      mkdir -p "$prefix.partial/web-checks"
      write_check_answers "$work/build/$p" "$p" "$prefix.partial/web-checks/$p.cmake"
      echo "web:   $p asked its configure checks; the answers are in $prefix/web-checks/$p.cmake"
    fi
    cmake --build "$work/build/$p" -j "$jobs" >>"$work/$p.log" 2>&1 || { tail -30 "$work/$p.log"; exit 1; }
    cmake --install "$work/build/$p" >>"$work/$p.log" 2>&1 || { tail -30 "$work/$p.log"; exit 1; }
    echo "web:   $p ($((SECONDS - started)) s)"
  done
  echo "$key_text" >"$prefix.partial/pomu-web-libs.txt"
  mv "$prefix.partial" "$prefix"
  rm -rf "$work"
}
if [ ! -f "$prefix/pomu-web-libs.txt" ]; then
  rm -rf "$prefix.partial"
  start=$SECONDS
  build_libraries
  echo "web: libraries built in $((SECONDS - start)) s"
fi

# --- The game -----------------------------------------------------------------
# The browser tests' packages (the benchmarks use them too), as the lock file pins them.
install_browser_packages() {
  local browser_tests=tests/browser
  if [ ! -f $browser_tests/node_modules/.package-lock.json ] ||
     [ $browser_tests/package-lock.json -nt $browser_tests/node_modules/.package-lock.json ]; then
    echo "web: installing the browser tests' packages (npm ci)"
    (cd $browser_tests && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# build/web/ held the whole CMake tree before it held only the page: such an
# old tree goes, so that the folder is the page alone.
if [ -f build/web/CMakeCache.txt ]; then
  echo "web: removing the old CMake tree in build/web (the build is in build/web-cmake now)"
  rm -rf build/web
fi
echo "web: building the game (preset web: the page in build/web, the build in build/web-cmake)"
cmake --preset web -DPOMU_WEB_LIBS="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
if [ $run_tests -eq 1 ]; then
  # The traces are compared with a desktop program's: POMU_DESKTOP_PROGRAM, or
  # build/default's, built here.
  desktop=${POMU_DESKTOP_PROGRAM:-}
  if [ -z "$desktop" ]; then
    scripts/install-deps.sh
    echo "web: building the desktop pomu-plus (preset default) to compare traces with, and pomu-server"
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target pomu-plus pomu-server
    desktop=$(pwd)/build/default/app/pomu-plus
  fi
  cmake build/web-cmake -DPOMU_DESKTOP_PROGRAM="$desktop" >/dev/null
  install_browser_packages
  ctest --preset web
fi
if [ $run_bench -eq 1 ]; then
  install_browser_packages
  cmake --build --preset web -j "$jobs" --target heaviest-frame
  node bench/web/page_bench.mjs build/web build/web-cmake/bench
fi
if [ -n "$serve_port" ]; then
  exec node web/serve.mjs build/web "$serve_port"
fi
