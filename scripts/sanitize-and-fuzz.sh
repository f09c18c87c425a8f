#!/usr/bin/env bash
# Runs the compiler's tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitized-tests.sh), then fuzzes COMPILE from the same build for FUZZ_SECONDS (default 60)
# over the program corpus and the examples (scripts/fuzz-compile.sh). A sanitizer report fails the
# test it happens in; a fuzzer crash, hang or report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/sanitized-tests.sh
scripts/fuzz-compile.sh "${FUZZ_SECONDS:-60}"
