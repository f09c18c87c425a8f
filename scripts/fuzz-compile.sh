#!/usr/bin/env bash
# Builds the fuzz target of COMPILE with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ (scripts/sanitize-build.sh), then runs it for SECONDS
# over a working corpus in build-sanitize/fuzz-corpus seeded with the program corpus and the examples,
# on whichever of the three cores each input's part belongs to. Findings (crash-*, timeout-*, oom-*,
# leak-*) are saved in build-sanitize/compile_fuzzer-findings; any of them fails the run.
#   scripts/fuzz-compile.sh SECONDS [more libFuzzer options, such as -jobs=4 -workers=4]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="$1"
shift
scripts/sanitize-build.sh compile_fuzzer

corpus=build-sanitize/fuzz-corpus
mkdir -p "$corpus"
cp -n compiler/tests/programs/*.c examples/*.c "$corpus"/ 2>/dev/null || true
scripts/fuzz-run.sh build-sanitize/compiler/compile_fuzzer "$corpus" "$seconds" -max_len=8192 "$@"
