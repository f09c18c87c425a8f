#!/usr/bin/env bash
# Fuzzes COMPILE for SECONDS (default 1800) on JOBS workers (default 4) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/fuzz-compile.sh). Findings land in
# build-sanitize/compile_fuzzer-findings; the working corpus in build-sanitize/fuzz-corpus grows from run to run.
#   bench/fuzz-compile.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-4}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
JOBS="$jobs" scripts/fuzz-compile.sh "${1:-1800}" -jobs="$jobs" -workers="$jobs"
