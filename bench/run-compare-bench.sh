#!/usr/bin/env bash
# Builds and runs the file-compare benchmark: two 50,000-line listings compared as text and in
# listing mode.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target compare_bench -j6 >/dev/null
build/bench/compare_bench
