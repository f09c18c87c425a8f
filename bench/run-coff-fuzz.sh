#!/usr/bin/env bash
# A longer run of the COFF reader's fuzz test: truncated and mutated objects, ROUNDS of them
# (default 200000), each opened and dumped; any crash or unexpected error fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target coff_reader_test -j6 >/dev/null
ZUL_COFF_FUZZ_ROUNDS="${1:-200000}" build/common/coff/tests/coff_reader_test \
  --gtest_filter='CoffReader.TruncatedAndMutatedFilesNeverCrash'
