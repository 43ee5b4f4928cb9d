#!/usr/bin/env bash
# Fuzzes every parser of outside input for a bounded time:
#
#   scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]
#
# Installs what is missing (Clang and its sanitizer runtimes), builds the
# libFuzzer programs optimised with AddressSanitizer and UBSan (preset "fuzz",
# build/fuzz), and runs each target for SECONDS-PER-TARGET (default 60),
# FUZZ_JOBS of them at a time (default 2). The seeds in tests/fixtures/fuzz/<name>/
# are only read; new coverage collects in build/fuzz/fuzz-runs/<name>/.
# Fails on any crash, leak, hang or memory blow-up and names the inputs that
# caused them (kept in build/fuzz/fuzz-findings/<name>/); once the fault is
# fixed, copy such an input into tests/fixtures/fuzz/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift $(( $# > 0 ? 1 : 0 ))
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]" >&2
  exit 2
fi
jobs="${FUZZ_JOBS:-2}"

scripts/install-deps.sh
cmake --preset fuzz -DPOMU_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j "${BUILD_JOBS:-4}"

filter=()
if [ $# -gt 0 ]; then
  filter=(-R "^fuzz_run_($(IFS='|'; echo "$*"))\$")
fi

stamp="$(mktemp)"
trap 'rm -f "$stamp"' EXIT
status=0
ctest --preset fuzz -j "$jobs" --no-tests=error "${filter[@]}" || status=$?

found="$(find build/fuzz/fuzz-findings -type f -newer "$stamp" | sort)"
if [ -n "$found" ]; then
  echo "fuzzing found faults; the inputs that show them:" >&2
  echo "$found" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED" >&2
  exit "$status"
fi
echo "fuzz: every target ran ${seconds} s without a finding"
