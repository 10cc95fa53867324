#!/usr/bin/env bash
# Builds the game and its data alone (no tests, no benchmarks) and starts it on the built-in
# content. Installs only what that needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --game
# A build folder made for the tests keeps its tests; a new one is made without them.
testing=()
[ -f build/CMakeCache.txt ] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}"
cmake --build build --target game
exec build/pibbets "$@"
