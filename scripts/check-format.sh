#!/usr/bin/env bash
# Checks that every C++ source and header of the project is laid out as .clang-format says (the PIC C
# programs, .c, are not C++ and are left as written). Prints the first places that differ and exits 1
# when there is one. `scripts/check-format.sh --fix` rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed (scripts/setup-debian.sh)" >&2; exit 2; }
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -n 64 -P "$(nproc)" clang-format "${mode[@]}" 2>&1) && status=0 || status=$?
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$report" | head -60 >&2
  echo "check-format: $(printf '%s\n' "$report" | grep -c 'code should be clang-formatted') lines differ from .clang-format; scripts/check-format.sh --fix rewrites them" >&2
  exit 1
fi
echo "check-format: every file is laid out as .clang-format says ($(clang-format --version | grep -o 'version [0-9.]*'))"
