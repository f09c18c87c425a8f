#!/usr/bin/env bash
# Builds and runs the programming-throughput benchmark: a full 18F452 image (32 KB) through the serial
# build zulicd at 115200 baud over a pseudo-terminal and through the USB build zultvku at 250000 baud
# over the emulator's socket, to utils/zulunit --pace, downloaded and uploaded; prints each effective
# rate against the link's byte rate and the driver's processor time. Results: see
# bench/program-throughput.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target program_throughput -j3 >/dev/null
build/bench/program_throughput
