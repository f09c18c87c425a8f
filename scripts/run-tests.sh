#!/usr/bin/env bash
# Runs every test of a build folder (default build/) with ctest, one more at once than there are
# cores (ZUL_TEST_JOBS to choose; the tests against the emulated unit wait on its line's pace most of
# their time), the longest first: ctest orders them by the times of the last run in that folder, and
# a folder that has not run yet starts from scripts/test-costs.txt (written by scripts/ci-time.sh
# --costs).
# Each test's time goes to FOLDER/test-times.xml (or to the file ZUL_TEST_TIMES names). More ctest
# options may follow the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -s "$costs" ] && [ -f scripts/test-costs.txt ]; then
  mkdir -p "$(dirname "$costs")"
  cp scripts/test-costs.txt "$costs"
fi
ctest --test-dir "$build" --output-on-failure -j "${ZUL_TEST_JOBS:-$(( $(nproc) + 1 ))}" --output-junit "${ZUL_TEST_TIMES:-$PWD/$build/test-times.xml}" "$@"
