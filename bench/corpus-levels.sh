#!/usr/bin/env bash
# The corpus sweep at every optimization level from 0 to 16 (CI runs 0, 5, 9, 10, 15 and 16): every
# program of compiler/tests/programs compiled by zulc at each level, run in gpsim against its own
# expect lines, and its listing checked against gpdasm.
#   bench/corpus-levels.sh [LEVELS]   (comma-separated, default 0,1,...,16)
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-4}" --target compiler_program_corpus_test zulc qoi device_database >/dev/null
export ZUL_CORPUS_LEVELS="${1:-$(seq -s, 0 16)}"
time build/compiler/tests/compiler_program_corpus_test --gtest_filter='*RunsRightAtEachLevel*'
