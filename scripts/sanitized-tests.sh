#!/usr/bin/env bash
# Builds the compiler libraries, zulc and their tests (no Qt: ZUL_COMPILER_ONLY) with
# AddressSanitizer and UndefinedBehaviorSanitizer (GCC) in build-sanitize/ and runs those tests; of
# the runs in gpsim, which the sanitizers slow most, a subset. A sanitizer report fails the test it
# happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUL_COMPILER_ONLY=ON \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build build-sanitize -j "$jobs"
# The compiler libraries are loaded by programs and tests alike: every one of them reports.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Everything but the runs in gpsim; of those, the corpus programs of arithmetic, calls, logic and
# arrays and a few random programs (seeds 1-3, and one of the optimizer's shapes).
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" \
  -E 'OnTheChip|ProgramCorpus|RandomPrograms|RandomOptimizerShapes|DevicesDat.EveryPartRecordAgreesWithGputils'
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" \
  -R 'ProgramCorpus.RunsRightInGpsim/(arith_|calls_|logic_|data_array)|Seeds/RandomPrograms.AgreeWithTheHost/[1-3]$|Seeds/RandomOptimizerShapes.AgreeWithTheHost/1$'
