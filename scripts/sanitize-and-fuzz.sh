#!/usr/bin/env bash
# Runs the compiler's and the debugger driver's tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/sanitized-tests.sh), then, from the same build, fuzzes COMPILE
# for FUZZ_SECONDS (default 60) over the program corpus and the examples (scripts/fuzz-compile.sh) and
# the driver's receive path for DRIVER_FUZZ_SECONDS (default 15). A sanitizer report fails the test it
# happens in; a fuzzer crash, hang or report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/sanitized-tests.sh
scripts/fuzz-compile.sh "${FUZZ_SECONDS:-60}"
scripts/fuzz-run.sh build-sanitize/driver/driver_receive_fuzz build-sanitize/driver-fuzz-corpus \
  "${DRIVER_FUZZ_SECONDS:-15}" -max_len=512
