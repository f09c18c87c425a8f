#!/usr/bin/env bash
# Compiles every program of compiler/tests/programs/*.c with the staged zulc at optimization levels
# 0, 9 and 10, or at those the environment's LEVELS names (LEVELS="0 1 7 8 9 10 15 16"), as the
# program corpus test does (+FH for a PIC18 part or none, +FB for a 12-bit part (10F2xx, 12C5xx,
# 12F5xx, 16C5x, 16F5xx), +FM for the others; -D, plus the program's own
# "// options" words) and keeps the HEX, listing and symbol files of each compile in one folder, to
# compare the output of two builds byte for byte (the temporary folder's name, which the files
# carry, reads WORK). A program with a "// parts PART..." line is compiled for each part it names,
# its #device line then naming that part, and its files are named NAME_PART-Y<level>.
#
#   scripts/compare-corpus-outputs.sh OUT-FOLDER [BUILD-FOLDER]          write the files
#   scripts/compare-corpus-outputs.sh OUT-FOLDER [BUILD-FOLDER] REFERENCE  write them and diff
#
# LEVELS lets a comparison cover every level where a pass or rule it concerns is switched on or off
# (the whole-procedure passes switch at 1, 7 and 10).
# BUILD-FOLDER defaults to build/ (its stage/zulc/zulc is run). With REFERENCE, the exit status is
# 0 only when every file is byte-identical to the one kept there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: $0 OUT-FOLDER [BUILD-FOLDER] [REFERENCE]}"
build="${2:-$root/build}"
reference="${3:-}"
zulc="$build/stage/zulc/zulc"
read -r -a levels <<<"${LEVELS:-0 9 10}"
[ -x "$zulc" ] || { echo "no staged zulc at $zulc" >&2; exit 3; }

rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
for program in "$root"/compiler/tests/programs/*.c; do
    name="$(basename "$program" .c)"
    read -r -a options <<<"$(sed -n 's|^// options ||p' "$program" | tr '\n' ' ')"
    read -r -a parts <<<"$(sed -n 's|^// parts ||p' "$program" | tr '\n' ' ')"
    if [ ${#parts[@]} -gt 0 ] && ! grep -q '^#device  *[^ =]' "$program"; then
        echo "$name: a parts line but no #device line naming a part" >&2
        failed=1
        continue
    fi
    # One run with the program as it stands, or one a part of its parts line.
    for listed in "${parts[@]:-}"; do
        run="$name${listed:+_$listed}"
        # The program as compiled: a part of the parts line replaces the part of its #device line.
        source="$work/$run.c"
        if [ -n "$listed" ]; then
            sed "0,/^#device  *[^ =]/s|^#device  *[^ =]*|#device $listed|" "$program" >"$source"
        else
            cp "$program" "$source"
        fi
        # The part of the #device line or the included header picks the compiler, as in the corpus test.
        part="$(sed -n 's|^#device  *\([^ =]*\)\( .*\)\?$|\1|p; s|^#include  *<\(1[0-9A-Za-z]*\)\.h>.*|\1|p' "$source" | head -n 1)"
        part="${part^^}"
        part="${part#PIC}"
        case "$part" in
            "" | 18*) family=+FH ;;
            10F2* | 12C5* | 12F5* | 16C5* | 16F5*) family=+FB ;;
            *) family=+FM ;;
        esac
        for level in "${levels[@]}"; do
            dir="$work/$run-$level"
            mkdir -p "$dir"
            cp "$source" "$dir/$name.c"
            if [ "${#level}" -gt 1 ]; then levelword="+Y=$level"; else levelword="+Y$level"; fi
            if ! "$zulc" "$family" -D "$levelword" "${options[@]}" "$dir/$name.c" >"$dir/zulc.out" 2>&1; then
                echo "$run at level $level: zulc failed" >&2
                failed=1
            fi
            # The files name the temporary folder they were written in: it reads WORK here.
            for ext in hex lst sym; do
                [ -f "$dir/$name.$ext" ] && sed "s|$work|WORK|g" "$dir/$name.$ext" >"$out/$run-Y$level.$ext"
            done
        done
    done
done
echo "$(ls "$out" | wc -l) files in $out"

if [ -n "$reference" ]; then
    if diff -r "$reference" "$out"; then
        echo "byte-identical to $reference"
    else
        failed=1
    fi
fi
exit "$failed"
