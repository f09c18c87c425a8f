#!/usr/bin/env bash
# Differential testing in bulk: runs COUNT random programs (default 2000) from seed FIRST (default
# 1) at the optimization levels LEVELS (default 0,9,10,15,16) on JOBS cores (default 6), each built
# for the host and for the PIC18F452 (or PART: 16F877A, 16F877A*=16 or 16F628A with the 14-bit compiler, 16F505
# or 12F509 with the 12-bit one) and run in gpsim, and saves every program that disagrees, with its
# seed, outcomes and the host's expectations, in OUT (default build/random-disagreements). Prints
# the outcomes per level; exits 1 when any program disagrees.
#   bench/random-programs.sh [COUNT] [FIRST] [OUT] [PART] [SHAPES]
# SHAPES "optimizer" adds the shapes the size optimizer works on (repeated statements, long
# branches, more functions) to every program; "wide" leaves out the rich shapes (pointer walks, bit
# fields, const tables, unions, goto, nested ?:, many parameters), "plain" the wide shapes (32-bit
# switches, large arrays, indexes and casts of every width) too, each giving the programs of an
# earlier generator.
#   JOBS=4 LEVELS=0,9,16 nice bench/random-programs.sh 3000 1 build/rp-877a 16F877A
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
time build/compiler/tests/random_programs --first "$first" --count "$count" --levels "${LEVELS:-0,9,10,15,16}" \
  --jobs "${JOBS:-6}" --save "$out" ${part:+--part "$part"} "${shapes[@]}"
