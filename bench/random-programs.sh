#!/usr/bin/env bash
# Differential testing in bulk: runs COUNT random programs (default 2000) from seed FIRST (default
# 1) at optimization levels 0, 9, 10, 15 and 16 on JOBS cores (default 6), each built for the host
# and for the PIC18F452 (or PART, e.g. 16F877A or 16F628A with the 14-bit compiler) and run in
# gpsim, and saves every program that disagrees, with its seed, outcomes and the host's
# expectations, in OUT (default build/random-disagreements). Prints the outcomes per level; exits 1
# when any program disagrees.
#   bench/random-programs.sh [COUNT] [FIRST] [OUT] [PART] [SHAPES]
# SHAPES "optimizer" adds the shapes the size optimizer works on (repeated statements, long
# branches, more functions) to every program.
# One saved program runs again with:
#   build/compiler/tests/random_programs --check OUT/seed-N.c [--part PART]
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-2000}"
first="${2:-1}"
out="${3:-build/random-disagreements}"
part="${4:-}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-6}" --target random_programs
shapes=()
[ -n "${5:-}" ] && shapes=(--shapes "$5")
time build/compiler/tests/random_programs --first "$first" --count "$count" --levels 0,9,10,15,16 \
  --jobs "${JOBS:-6}" --save "$out" ${part:+--part "$part"} "${shapes[@]}"
