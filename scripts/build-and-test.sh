#!/usr/bin/env bash
# Builds everything and runs every test; then builds the compiler libraries, zulc and their tests
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs those, and fuzzes COMPILE for
# FUZZ_SECONDS (default 60; scripts/sanitize-and-fuzz.sh). A failing test, a sanitizer report or a
# fuzzer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}" scripts/sanitize-and-fuzz.sh
