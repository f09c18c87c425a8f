#!/usr/bin/env bash
# Runs a libFuzzer target for SECONDS over the working corpus FOLDER (made when missing), with the
# sanitizers' reports fatal. Findings (crash-*, timeout-*, oom-*, leak-*) are saved in
# FOLDER/../NAME-findings; any of them fails the run.
#   scripts/fuzz-run.sh TARGET FOLDER SECONDS [more libFuzzer options]
set -euo pipefail
target="$(realpath "$1")"
corpus="$(realpath -m "$2")"
seconds="$3"
shift 3
findings="$(dirname "$corpus")/$(basename "$target")-findings"
mkdir -p "$corpus" "$findings"
cd "$(dirname "$corpus")"  # libFuzzer's -jobs write their fuzz-N.log here
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$corpus"
# slow-unit-* files only say an input took long (a loaded machine); they are kept but fail nothing.
if compgen -G "$findings/crash-*" >/dev/null || compgen -G "$findings/timeout-*" >/dev/null ||
  compgen -G "$findings/oom-*" >/dev/null || compgen -G "$findings/leak-*" >/dev/null; then
  echo "fuzz findings in $findings:" >&2
  ls "$findings" >&2
  exit 1
fi
