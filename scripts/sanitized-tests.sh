#!/usr/bin/env bash
# Runs the compiler's tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitize-build.sh): every test but the runs in gpsim, which the sanitizers slow most and
# which the normal build runs, and of the random programs a few (seeds 1-3, and one of the optimizer's
# shapes). A sanitizer report fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/sanitize-build.sh
# The compiler libraries are loaded by programs and tests alike: every one of them reports.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/run-tests.sh build-sanitize \
  -E 'OnTheChip|RandomPrograms|RandomPlainPrograms|RandomOptimizerShapes|DevicesDat.EveryPartRecordAgreesWithGputils'
ZUL_TEST_TIMES="$PWD/build-sanitize/test-times-seeds.xml" scripts/run-tests.sh build-sanitize \
  -R 'Seeds/RandomPrograms.AgreeWithTheHost/[1-3]$|Seeds/RandomOptimizerShapes.AgreeWithTheHost/1$'
