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
# desktop build, its output in build/web-build.log. Once both are built, the
# web tests (scripts/web.sh --test: under node, and in headless chromium,
# against the desktop program built here) run beside the desktop tests: first
# the fuzz runs, then the rest at a lower priority, so that chromium keeps its
# pace and they use what it leaves of the cores (it draws on one thread and
# waits on the page's frames). The web tests' output is in build/web-test.log and printed
# when both are done. Any failure fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

mkdir -p build
web_log=build/web-build.log
web_test_log=build/web-test.log
rm -f "$web_test_log"
echo "test: building for the web in the background (scripts/web.sh, output in $web_log)"
# Sessions of their own, so that stopping this script stops all of them.
POMU_WEB_JOBS=$(nproc) setsid nice -n 10 \
  bash -c 'scripts/web.sh && echo "test: the web build took $SECONDS s"' >"$web_log" 2>&1 &
web_pid=$!
web_test_pid=""
trap 'kill -- -$web_pid 2>/dev/null || true; [ -z "$web_test_pid" ] || kill -- -$web_test_pid 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
started=$SECONDS

echo "test: building with Clang, AddressSanitizer + UBSan and libFuzzer (preset asan, build/asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
echo "test: desktop build done after $((SECONDS - started)) s"

status=0
echo "test: waiting for the web build"
if wait $web_pid; then
  tail -1 "$web_log"
  echo "test: web tests in the background (scripts/web.sh --test, output in $web_test_log)"
  POMU_DESKTOP_PROGRAM=$(pwd)/build/asan/app/pomu-plus setsid scripts/web.sh --test >"$web_test_log" 2>&1 &
  web_test_pid=$!
else
  tail -40 "$web_log"
  echo "test: the web build failed (see $web_log)" >&2
  status=1
fi

# The fuzz runs last a fixed 20 s each, however much of a core they get: they
# go first, at the browser's priority, so that they keep their share of the
# cores (and their count of inputs); the other desktop tests follow at the
# lower priority. (With "$@" leaving out one of the two sets, its call finds
# no tests.)
ctest --preset asan -L fuzz "$@" || status=1
nice -n 10 ctest --preset asan -LE fuzz "$@" || status=1
echo "test: desktop tests done after $((SECONDS - started)) s"

if [ -n "$web_test_pid" ]; then
  web_status=0
  wait $web_test_pid || web_status=$?
  echo "test: web tests done after $((SECONDS - started)) s; their output:"
  cat "$web_test_log"
  [ $web_status -eq 0 ] || { echo "test: the web tests failed (see $web_test_log)" >&2; status=1; }
fi
exit $status
