#!/usr/bin/env bash
# Installs what is missing, builds everything with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan"), and runs every test through
# CTest: the GoogleTest programs, the seed-corpus replays and a 20-second
# libFuzzer run of every fuzz target (label "fuzz"), overlapped by ctest -j2.
# One build serves both: the libraries carry the fuzzer's coverage hooks.
# Arguments go to that ctest run (e.g. -LE fuzz).
#
# The web build (scripts/web.sh: its tools, the libraries once into their
# cache folder, the page into build/web/) runs at a lower priority beside the
# desktop build and tests, its output in build/web-build.log; then the web
# tests (scripts/web.sh --test: under node, and in headless chromium) run
# against the desktop program built here. Any failure fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

mkdir -p build
web_log=build/web-build.log
echo "test: building for the web in the background (scripts/web.sh, output in $web_log)"
# A session of its own, so that stopping this script stops all of it.
POMU_WEB_JOBS=$(nproc) setsid nice -n 10 \
  bash -c 'scripts/web.sh && echo "test: the web build took $SECONDS s"' >"$web_log" 2>&1 &
web_pid=$!
trap 'kill -- -$web_pid 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
started=$SECONDS

echo "test: building with Clang, AddressSanitizer + UBSan and libFuzzer (preset asan, build/asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
status=0
ctest --preset asan "$@" || status=1

echo "test: desktop build and tests done after $((SECONDS - started)) s; waiting for the web build"
if wait $web_pid; then
  tail -1 "$web_log"
  POMU_DESKTOP_PROGRAM=$(pwd)/build/asan/app/pomu-plus scripts/web.sh --test || status=1
else
  tail -40 "$web_log"
  echo "test: the web build failed (see $web_log)" >&2
  status=1
fi
exit $status
