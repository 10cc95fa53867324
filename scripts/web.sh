#!/usr/bin/env bash
# Builds the web version (the native build first, for its free content) and serves its site,
# build-web/site, on localhost, compressed.   scripts/web.sh [--build-only]   PORT=8000 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build
scripts/web-deps.sh build-web/adplug
# A native build made here for the page alone leaves out the tests and their tools.
tests=()
if [ ! -f build/CMakeCache.txt ]; then tests=(-DPIBBETS_TESTS=OFF); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]+"${tests[@]}"}" >/dev/null
cmake --build build --target content pibbets_sound_data pibbets_song_data pibbets_intro_data pibbets
export NODE_PATH=/usr/share/nodejs # the optimiser's parser
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPIBBETS_ADPLUG_SOURCE="$PWD/build-web/adplug/src" -DPIBBETS_WEB_DATA="$PWD/build/data" >/dev/null
cmake --build build-web
if [ "${1:-}" = --build-only ]; then exit 0; fi
port=${PORT:-8000}
echo "Pibbets in the browser: http://localhost:$port/"
exec python3 scripts/serve-page.py build-web/site "$port"
