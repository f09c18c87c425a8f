#!/usr/bin/env bash
# Builds and runs the editor benchmarks:
# - editor_bench: comment-region upkeep and line spans per keystroke on a 20,000-line source with
#   many comments;
# - editor_open_bench: a 20 MB C file (the repository's C sources repeated, or the file given as
#   the first argument) in a real editor window under the offscreen platform: time to the first
#   paint, resident memory, and the repaint after each key. The goals: the first paint under 1 s,
#   under 5 times the file's size in memory, no block of the event loop over 0.5 s.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target editor_bench editor_open_bench -j3 >/dev/null
build/bench/editor_bench
build/bench/editor_open_bench "$@"
