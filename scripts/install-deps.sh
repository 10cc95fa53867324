#!/usr/bin/env bash
# Installs the Debian packages that building and testing Pibbets needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev file clang-format
  libsdl2-dev libadplug-dev libpng-dev libgtest-dev
  libx11-dev libxext-dev xvfb xdotool x11-utils imagemagick ffmpeg adplay
)
# Only the fuzz targets need these; a machine without them still builds and tests the rest.
optional=(clang libclang-rt-dev) # libclang-rt-dev: the libFuzzer and sanitizer run-times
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
