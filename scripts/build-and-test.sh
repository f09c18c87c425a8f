#!/usr/bin/env bash
# Builds everything and runs every test; then builds the compiler libraries, zulc and their tests
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs those (scripts/sanitized-tests.sh).
# A failing test or a sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/sanitized-tests.sh
