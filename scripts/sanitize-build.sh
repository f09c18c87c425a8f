#!/usr/bin/env bash
# Builds the compiler libraries, zulc, their tests and the fuzz target of COMPILE with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/ (one build serves the sanitized
# tests and the fuzzing), the sources in batches; the test programs' own code without optimization,
# as in the CI build. The compiler code also carries libFuzzer's coverage counters. The test programs
# whose every test runs in gpsim are left out (ZUL_CHIP_TESTS=OFF): they run in the normal build. A
# warning in the project's sources is an error (ZUL_WARNINGS_AS_ERRORS), as in the CI build.
# Builds the TARGETs given, or everything.
#   scripts/sanitize-build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUL_COMPILER_ONLY=ON -DZUL_FUZZ=ON \
  -DZUL_CHIP_TESTS=OFF -DZUL_UNITY_TESTS=ON -DZUL_UNITY_LIBRARIES=ON -DZUL_TEST_COMPILE_OPTIONS=-O0 \
  -DZUL_WARNINGS_AS_ERRORS=ON -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build-sanitize -j "${JOBS:-$(nproc)}" "${targets[@]}"
