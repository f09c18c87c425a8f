#!/usr/bin/env bash
# Finds the symbols that a compiler folder uses from a folder after it in the flow.
#
#   CheckFolderSymbols.sh LEVELS ALLOWED
#
# LEVELS: one line per folder in the flow's order, ground first: the folder's name, then its object
# files or libraries. ALLOWED: the uses known and kept, one a line, "<folder> <symbol>" (the symbol
# as c++filt writes it); "#" starts a comment.
# Every symbol a folder's objects leave undefined must be defined in that folder, in one before it,
# or outside the folders listed. Each use that breaks this and is not allowed is printed, with the
# folder that defines the symbol, and the check fails. An allowed use no longer found is only noted:
# another build (an optimization level, batched sources) may call an inline function instead of
# inlining it.
set -euo pipefail
levels="${1:?usage: $0 LEVELS ALLOWED}"
allowed="${2:?usage: $0 LEVELS ALLOWED}"

# "<level> <folder> <nm type> <symbol>" for every global symbol.
symbols() {
    local level=0 folder objects
    while read -r folder objects; do
        [ -n "$folder" ] || continue
        # shellcheck disable=SC2086
        nm -P $objects | awk -v level="$level" -v folder="$folder" 'NF >= 2 && $1 !~ /:$/ { print level, folder, $2, $1 }'
        level=$((level + 1))
    done <"$levels"
}

# "<folder> <defining folder> <symbol>" for each use against the flow, the symbol demangled.
findings="$(symbols | awk '
    $3 == "U" || $3 == "w" || $3 == "v" { used[$1 " " $2 " " $4] = 1; next }
    $3 ~ /^[A-Zu]$/ {
        if (!($4 in lowest) || $1 < lowest[$4]) { lowest[$4] = $1; definer[$4] = $2 }
    }
    END {
        for (use in used) {
            split(use, f, " ")
            if ((f[3] in lowest) && lowest[f[3]] > f[1]) print f[2], definer[f[3]], f[3]
        }
    }' | c++filt | sort -u)"

# The allowed uses as "<folder> <symbol>".
allowedUses="$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^[[:space:]]*$/d' "$allowed" | sort -u)"

failed=0
while IFS= read -r finding; do
    [ -n "$finding" ] || continue
    user="${finding%% *}"
    rest="${finding#* }"
    definer="${rest%% *}"
    symbol="${rest#* }"
    if ! grep -qxF -- "$user $symbol" <<<"$allowedUses"; then
        echo "compiler/$user/ uses $symbol, defined in compiler/$definer/ after it in the flow"
        failed=1
    fi
done <<<"$findings"

# "<folder> <symbol>" of each finding, to tell the allowed uses no longer found.
found="$(awk '{ user = $1; $1 = ""; $2 = ""; sub(/^  /, ""); print user, $0 }' <<<"$findings")"
while IFS= read -r use; do
    [ -n "$use" ] || continue
    if ! grep -qxF -- "$use" <<<"$found"; then
        echo "note: $allowed allows the use \"$use\", no longer found here"
    fi
done <<<"$allowedUses"

if [ "$failed" != 0 ]; then
    echo "A folder calls only into itself and the folders before it (compiler/CMakeLists.txt gives their"
    echo "order): move the symbol down, or reach it through an interface of a lower folder."
    exit 1
fi
echo "no folder uses a symbol of a folder after it beyond the $(grep -c . <<<"$allowedUses" || true) allowed in $allowed"
