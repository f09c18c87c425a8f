#!/usr/bin/env bash
# Builds and runs the file-compare benchmark: two 50,000-line listings compared as text, as text
# ignoring case and in listing mode, each the best of three runs; the goal is under 300 ms each.
# ZUL_BENCH_KEEP=1 keeps the listings and the outputs in $TMPDIR/zul-compare-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target compare_bench -j6 >/dev/null
build/bench/compare_bench
