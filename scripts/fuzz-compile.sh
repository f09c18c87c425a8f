#!/usr/bin/env bash
# Runs the fuzz target of COMPILE of a build made with -DZUL_FUZZ=ON for SECONDS, over a working
# corpus in BUILD/fuzz-corpus seeded with the program corpus, the examples and the error tests'
# sources. Findings (crash-*, timeout-*, oom-*) are saved in BUILD/fuzz-findings; any finding
# fails the run.
#   scripts/fuzz-compile.sh BUILD SECONDS [more libFuzzer options]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
seconds="$2"
shift 2
fuzzer="$build/compiler/testing/compile_fuzzer"
corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
mkdir -p "$corpus" "$findings"
cp -n compiler/tests/programs/*.c examples/*.c "$corpus"/ 2>/dev/null || true

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$corpus"
if compgen -G "$findings/*" >/dev/null; then
  echo "fuzz findings in $findings:" >&2
  ls "$findings" >&2
  exit 1
fi
