#!/usr/bin/env bash
# Installs the Debian packages that building and testing Pibbets needs; with --game, only
# what building and playing the game needs.
set -euo pipefail
game=(build-essential cmake ninja-build pkg-config libsdl2-dev libadplug-dev libpng-dev)
packages=(
  "${game[@]}" dpkg-dev file clang-format libgtest-dev
  libx11-dev libxext-dev xvfb xdotool x11-utils imagemagick ffmpeg adplay
  lintian appstream desktop-file-utils shellcheck
)
# Only the fuzz targets need these; a machine without them still builds and tests the rest.
optional=(clang libclang-rt-dev) # libclang-rt-dev: the libFuzzer and sanitizer run-times
if [ "${1:-}" = "--game" ]; then
  packages=("${game[@]}")
  optional=()
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
updated=0
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for p in "${optional[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  if [ "$updated" -eq 0 ]; then $sudo apt-get update -qq || true; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" ||
    echo "install-deps: $p could not be installed; the fuzz targets will be skipped" >&2
done
