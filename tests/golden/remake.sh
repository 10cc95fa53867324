#!/usr/bin/env bash
# Writes the kept event logs afresh from the replays beside them, then shows what changed:
# read the diff before committing it.
#   tests/golden/remake.sh [BUILD_DIR]      BUILD_DIR defaults to build/
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target pibbets pibbets_tests >/dev/null
PIBBETS_REMAKE_GOLDEN=1 "$build/tests/pibbets_tests" --gtest_filter='Replays/GoldenEventsTest.*' --gtest_brief=1
git -C "$root" diff --stat -- tests/golden
