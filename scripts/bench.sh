#!/usr/bin/env bash
# Builds an optimised tree with the benchmarks (build/bench, Release) and runs
# every benchmark program of bench/ under one Xvfb display (xvfb-run -a), so
# the drawing and the windowed start-up and memory runs have a window; then
# the page's benchmarks in headless chromium (scripts/web.sh --bench). Each
# program prints its figures beside their floors and the ratio; the JSON
# results go to build/bench/results/. Arguments go to every program, e.g.
#   scripts/bench.sh --benchmark_filter=Startup
# JOBS (default: the number of cores) limits the build's parallel jobs.
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$self")/.."
tree=build/bench
programs=()
for source in bench/*_bench.cpp; do
    programs+=("$(basename "$source" .cpp)")
done

if [ -z "${POMU_BENCH_UNDER_XVFB:-}" ]; then
    scripts/install-deps.sh
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOMU_BUILD_TESTS=OFF -DPOMU_BUILD_BENCH=ON >/dev/null
    cmake --build "$tree" -j "${JOBS:-$(nproc)}" --target "${programs[@]}" bare_sdl_frame pomu-plus pomu-stages
    # The same script again, now with a display of its own, to run the programs.
    POMU_BENCH_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 720x1280x24" "$self" "$@"
fi

mkdir -p "$tree/results"
status=0
for program in "${programs[@]}"; do
    echo "== $program"
    "$tree/bench/$program" --benchmark_counters_tabular=true \
        --benchmark_out="$tree/results/$program.json" --benchmark_out_format=json "$@" || status=1
done
# The page's benchmarks in headless chromium (the web build, build/web/);
# their results go to $tree/results/web-page.json.
echo "== page (scripts/web.sh --bench)"
scripts/web.sh --bench || status=1
exit $status
