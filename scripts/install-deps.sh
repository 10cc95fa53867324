#!/usr/bin/env bash
# Installs the Debian packages that building and testing Pibbets needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev file
  libsdl2-dev libadplug-dev libpng-dev libgtest-dev
  libx11-dev xvfb xdotool x11-utils imagemagick ffmpeg adplay
)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
