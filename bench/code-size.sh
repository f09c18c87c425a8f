#!/usr/bin/env bash
# Program words per core and optimization level: the kernels of bench/kernels (each built for the
# PIC18F452, the 16F877A and the 12F509) and the corpus programs of compiler/tests/programs, each
# beyond an empty program for the same part and level, each image run in gpsim against the program's
# expect lines ("bad" when it misses them, "fail" when it does not compile). When SDCC's PIC ports are
# built (../shared/tools/sdcc-pic/build.sh into /tmp/sdccpic, or SDCC_PIC=BINDIR), the kernels are also
# built by SDCC, checked in gpsim the same way, and the ratio of the totals is printed per core.
#   bench/code-size.sh [LEVELS] [code_size options...]     (LEVELS comma-separated, default 0,5,9,10,15,16)
#   bench/code-size.sh 0,9,16 --no-corpus --cores 18,14
# Exits 1 when any build fails or misses its expectations.
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-0,5,9,10,15,16}"
[ $# -gt 0 ] && shift
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-4}" --target code_size >/dev/null
sdcc_bin="${SDCC_PIC:-/tmp/sdccpic/inst/bin}"
sdcc=()
[ -x "$sdcc_bin/sdcc" ] && sdcc=(--sdcc "$sdcc_bin")
build/bench/code_size --levels "$levels" --jobs "${JOBS:-4}" "${sdcc[@]}" "$@"
