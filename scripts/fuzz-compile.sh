#!/usr/bin/env bash
# Builds the fuzz target of COMPILE with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ (scripts/sanitize-build.sh), then runs it for SECONDS
# over a working corpus in build-sanitize/fuzz-corpus seeded with the program corpus and the examples,
# on whichever of the three cores each input's part belongs to. Findings (crash-*, timeout-*, oom-*,
# leak-*) are saved in build-sanitize/fuzz-findings; any of them fails the run.
#   scripts/fuzz-compile.sh SECONDS [more libFuzzer options, such as -jobs=4 -workers=4]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="$1"
shift
scripts/sanitize-build.sh compile_fuzzer

build="$PWD/build-sanitize"
corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
mkdir -p "$corpus" "$findings"
cp -n compiler/tests/programs/*.c examples/*.c "$corpus"/ 2>/dev/null || true
cd "$build"  # libFuzzer's -jobs write their fuzz-N.log here
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$build/compiler/testing/compile_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus"
# slow-unit-* files only say an input took long (a loaded machine); they are kept but fail nothing.
if compgen -G "$findings/crash-*" >/dev/null || compgen -G "$findings/timeout-*" >/dev/null ||
  compgen -G "$findings/oom-*" >/dev/null || compgen -G "$findings/leak-*" >/dev/null; then
  echo "fuzz findings in $findings:" >&2
  ls "$findings" >&2
  exit 1
fi
