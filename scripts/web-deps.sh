#!/usr/bin/env bash
# What the web build needs: Debian's emscripten, the acorn parser its optimiser loads, chromium
# for the browser test, and the FM chip's C source from Debian's own source package of adplug
# (the same code the native build links), unpacked into the folder given.
set -euo pipefail
dest=${1:?usage: scripts/web-deps.sh DIR}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
packages=(emscripten node-acorn chromium dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -f "$dest/src/nukedopl.c" ]; then exit 0; fi
# A source entry for the archive the machine already uses.
list=/etc/apt/sources.list.d/pibbets-src.sources
if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    $sudo tee "$list" >/dev/null
  $sudo apt-get update -qq
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq --download-only adplug >/dev/null && dpkg-source -x adplug_*.dsc src >/dev/null)
mkdir -p "$dest/src"
cp "$work"/src/src/nukedopl.c "$work"/src/src/nukedopl.h "$dest/src/"
