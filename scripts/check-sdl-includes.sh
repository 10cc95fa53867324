#!/usr/bin/env bash
# Fails when a file outside host/ includes an SDL header: the game and the virtual PC know no host.
# The benchmarks' floor program is SDL alone, with nothing of the game.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/)?SDL[^">]*[">]' \
    --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' . \
    | grep -vE '^\./(host|build[^/]*)/|^\./bench/floor\.cpp$' || true)
if [ -n "$found" ]; then
    echo "SDL headers included outside host/:"
    echo "$found"
    exit 1
fi
echo "no SDL header outside host/"
