#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says (scripts/check-format.sh), then
# builds everything without debug information, at -O1 and with the sources in batches, and runs its
# tests, then builds the compiler, the driver, their tests and the fuzz target of COMPILE once more
# with AddressSanitizer and UndefinedBehaviorSanitizer, runs those tests and fuzzes COMPILE on the
# three cores for FUZZ_SECONDS (default 60; scripts/sanitize-and-fuzz.sh). Each test program is built
# and run once: the host tests of the compiler's and the driver's folders in the sanitizer build, the
# programs with runs in gpsim in the first build (ZUL_HOST_TESTS_SANITIZED). A failing test, a
# sanitizer report or a fuzzer finding fails the run. Each stage's time goes to build/ci-stages.txt;
# scripts/ci-time.sh prints them with the slowest tests. Both builds treat a warning in the project's
# sources as an error (ZUL_WARNINGS_AS_ERRORS).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stages.sh
stages_begin build/ci-stages.txt
stage "set-up" scripts/setup-debian.sh
stage "format" scripts/check-format.sh
stage "configure" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUL_RELEASE_OPTIMIZATION=-O1 \
  -DZUL_TEST_COMPILE_OPTIONS=-O0 -DZUL_UNITY_TESTS=ON -DZUL_UNITY_LIBRARIES=ON -DZUL_HOST_TESTS_SANITIZED=ON \
  -DZUL_WARNINGS_AS_ERRORS=ON >/dev/null
stage "build" cmake --build build
stage "tests" scripts/run-tests.sh build
# What scripts/sanitize-and-fuzz.sh does, a stage each.
stage "sanitizer build" scripts/sanitize-build.sh
stage "sanitized tests" scripts/sanitized-tests.sh
stage "fuzzing" scripts/fuzz-compile.sh "${FUZZ_SECONDS:-60}"
stage "driver fuzzing" scripts/fuzz-run.sh build-sanitize/driver/driver_receive_fuzz build-sanitize/driver-fuzz-corpus \
  "${DRIVER_FUZZ_SECONDS:-15}" -max_len=512
stages_end
