#!/usr/bin/env bash
# Builds the web version (the native build first, for its free content) and serves its site,
# build-web/site, on localhost, compressed.   scripts/web.sh [--build-only]   PORT=8000 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --game
scripts/web-deps.sh build-web/adplug
# A build folder made for the tests keeps its tests; a new one is made without them.
testing=()
[ -f build/CMakeCache.txt ] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]+"${testing[@]}"}" >/dev/null
cmake --build build --target game
export NODE_PATH=/usr/share/nodejs # the optimiser's parser
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPIBBETS_ADPLUG_SOURCE="$PWD/build-web/adplug/src" -DPIBBETS_WEB_DATA="$PWD/build/data" >/dev/null
cmake --build build-web
if [ "${1:-}" = --build-only ]; then exit 0; fi
port=${PORT:-8000}
echo "Pibbets in the browser: http://localhost:$port/"
exec python3 scripts/serve-page.py build-web/site "$port"
