#!/usr/bin/env bash
# Installs what is missing, builds everything with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan"), and runs every test through
# CTest: the GoogleTest programs, the seed-corpus replays and a 20-second
# libFuzzer run of every fuzz target (label "fuzz"), overlapped by ctest -j2.
# One build serves both: the libraries carry the fuzzer's coverage hooks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "test: building with Clang, AddressSanitizer + UBSan and libFuzzer (preset asan, build/asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan "$@"
