#!/usr/bin/env bash
# Builds and runs the editor benchmark: comment-region upkeep and line spans per keystroke on a
# 20,000-line source with many comments.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target editor_bench -j6 >/dev/null
build/bench/editor_bench
