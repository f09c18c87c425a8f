#!/usr/bin/env bash
# Builds everything and runs every test; then the compiler libraries and their tests once more
# with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitized-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/sanitized-tests.sh
