#!/usr/bin/env bash
# The watch library's .cod and .cof loaders fed damaged copies of real files (bytes changed, runs
# overwritten, fields made large, files cut short) for a while: every file loads or is refused, and
# what loads answers expressions; a crash ends the run. The suite runs the same test over 3000 files.
#   bench/watch-fuzz.sh [SECONDS]   (default 1800)
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-4}" --target watch_test zulwatch qoi qoe qoa device_database >/dev/null
export ZUL_WATCH_FUZZ_SECONDS="${1:-1800}"
time build/watch/tests/watch_test --gtest_filter='WatchLoaderFuzz.*'
