#!/usr/bin/env bash
# How long CI takes, stage by stage, and its slowest tests, from the last run of
# scripts/build-and-test.sh (build/ci-stages.txt, build/test-times.xml and the sanitized tests'
# build-sanitize/test-times*.xml).
#   scripts/ci-time.sh           print the stages and the 15 slowest tests
#   scripts/ci-time.sh --costs   also keep ctest's test times of that run as scripts/test-costs.txt, so
#                                a fresh build folder starts its longest tests first
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ -f "$build/ci-stages.txt" ]; then
  echo "Stages (seconds):"
  awk -F'\t' '{ printf "  %-26s %6d\n", $1, $2 }' "$build/ci-stages.txt"
else
  echo "No stage times yet: run scripts/build-and-test.sh first."
fi
python3 - "$build/test-times.xml" build-sanitize/test-times*.xml <<'PY'
import os
import sys
import xml.etree.ElementTree as ET

cases = []
for path in sys.argv[1:]:
    if not os.path.exists(path):
        continue
    run = [(float(c.get("time", 0)), c.get("name")) for c in ET.parse(path).iter("testcase")]
    print(f"{path}: {len(run)} tests, {sum(t for t, _ in run) / 60:.1f} minutes of test time")
    tag = "  (sanitized)" if path.startswith("build-sanitize") else ""
    cases += [(t, name + tag) for t, name in run]
cases.sort(reverse=True)
print("The 15 slowest (seconds):")
for t, name in cases[:15]:
    print(f"  {t:7.1f}  {name}")
PY
if [ "${1:-}" = "--costs" ]; then
  cp "$build/Testing/Temporary/CTestCostData.txt" scripts/test-costs.txt
  echo "scripts/test-costs.txt written."
fi
