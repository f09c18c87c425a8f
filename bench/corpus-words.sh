#!/usr/bin/env bash
# Program words of the PIC18 corpus (compiler/tests/programs) at optimization levels 0, 5, 9, 10, 15 and
# 16 (or the levels given), from the "ROM used" line of each program's listing (bytes, two to a
# word): one line per program and the totals. A program with a "// parts PART..." line counts once
# for each PIC18 part it names (its #device line then naming that part), as NAME_PART.
#   bench/corpus-words.sh [LEVEL...]
set -euo pipefail
cd "$(dirname "$0")/.."
levels=("$@")
[ ${#levels[@]} -eq 0 ] && levels=(0 5 9 10 15 16)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-4}" --target zulc qoi device_database >/dev/null
zulc="$PWD/build/stage/zulc/zulc"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declare -A total
printf '%-48s' program
for level in "${levels[@]}"; do printf '%8s' "O$level"; total[$level]=0; done
printf '\n'
for program in compiler/tests/programs/*.c; do
  name="$(basename "$program" .c)"
  read -r -a parts <<<"$(sed -n 's|^// parts ||p' "$program" | tr '\n' ' ')"
  for listed in "${parts[@]:-}"; do
    if [ -n "$listed" ]; then
      sed "0,/^#device  *[^ =]/s|^#device  *[^ =]*|#device $listed|" "$program" >"$work/source.txt"
    else
      cp "$program" "$work/source.txt"
    fi
    # Only the PIC18 parts: the part of the #device line or of the included header (none: the 18F452).
    part="$(sed -n 's|^#device  *\([^ =]*\)\( .*\)\?$|\1|p; s|^#include  *<\(1[0-9A-Za-z]*\)\.h>.*|\1|p' "$work/source.txt" | head -n 1)"
    part="${part^^}"
    part="${part#PIC}"
    case "$part" in "" | 18*) ;; *) continue ;; esac
    printf '%-48s' "$name${listed:+_$listed}"
    options="$(sed -n 's|^// options ||p' "$program" | head -1)"
    for level in "${levels[@]}"; do
      cp "$work/source.txt" "$work/$name.c"
      flag="+Y$level"; [ ${#level} -gt 1 ] && flag="+Y=$level"
      # shellcheck disable=SC2086
      if (cd "$work" && "$zulc" +FH "$flag" $options "$name.c" >/dev/null 2>&1); then
        bytes="$(sed -n 's/^ *ROM used: *\([0-9]*\).*/\1/p' "$work/$name.lst" | head -1)"
        words=$((bytes / 2))
        total[$level]=$((total[$level] + words))
        printf '%8s' "$words"
      else
        printf '%8s' failed
      fi
      rm -f "$work/$name".*
    done
    printf '\n'
  done
done
printf '%-48s' total
for level in "${levels[@]}"; do printf '%8s' "${total[$level]}"; done
printf '\n'
