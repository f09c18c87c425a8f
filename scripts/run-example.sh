#!/usr/bin/env bash
# Installs what is missing, builds, compiles the bundled example with zulc and lists what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
out=build/example
rm -rf "$out" && mkdir -p "$out"
cp examples/blink.c "$out/"
build/stage/zulc/zulc +FH "$out/blink.c" || true
ls -l "$out"
