#!/usr/bin/env bash
# Time of a compile whose #device line names an unknown part followed by many words (1,000 and
# 10,000 by default, or the counts given): the line is read once and the part looked up once, so
# the time stays that of a short line.
#   bench/device-line.sh [WORDS...]
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000 10000)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-4}" --target zulc qoi device_database >/dev/null
zulc="$PWD/build/stage/zulc/zulc"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for count in "${counts[@]}"; do
  { printf '#device NOSUCHPART'; for ((k = 0; k < count; k++)); do printf ' W%d' "$k"; done
    printf '\nvoid main() { }\n'; } > "$work/line.c"
  start=$(date +%s.%N)
  (cd "$work" && "$zulc" +FH line.c >/dev/null 2>&1) || true
  end=$(date +%s.%N)
  printf '%6d words: %.2f s, %s\n' "$count" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$(head -1 "$work/line.err")"
done
