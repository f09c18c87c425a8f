#!/usr/bin/env bash
# Installs what is missing, builds, compiles the bundled example with zulc and lists what it wrote.
# Exits with zulc's status, so a failed compile is never reported as success.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
out=build/example
rm -rf "$out" && mkdir -p "$out"
cp examples/blink.c "$out/"
status=0
build/stage/zulc/zulc +FH "$out/blink.c" || status=$?
echo "Files in $out:"
ls -l "$out"
if [ "$status" -ne 0 ]; then
  case "$status" in
    1) why="the example has errors (see above)" ;;
    2) why="zulc refused its options" ;;
    3) why="a compiler library, devices.dat or the source is missing, or a file could not be written" ;;
    *) why="zulc ended abnormally" ;;
  esac
  echo "run-example: compiling examples/blink.c failed with status $status: $why" >&2
  exit "$status"
fi
