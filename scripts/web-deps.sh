#!/usr/bin/env bash
# What the web build needs: Debian's emscripten, the acorn parser its optimiser loads, chromium
# for the browser test, and the FM chip's C source from Debian's own source package of adplug
# (the same code the native build links), unpacked into the folder given.
# On the system it changes two things, only when missing: it installs those packages, and,
# where the machine has no source entry yet, it adds one (pibbets-src.sources in
# /etc/apt/sources.list.d, the URIs, suite and components of the machine's first binary
# entry, so the same archive) and updates the package lists.
set -euo pipefail
dest=${1:?usage: scripts/web-deps.sh DIR}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
packages=(emscripten node-acorn chromium dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# apt's own chatter is shown only when something fails.
quietly() {
  local said
  if ! said=$("$@" 2>&1); then
    printf '%s\n' "$said" >&2
    return 1
  fi
}
if [ "${#missing[@]}" -gt 0 ]; then
  echo "web-deps: installing ${missing[*]}"
  quietly $sudo apt-get update -qq
  quietly $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -f "$dest/src/nukedopl.c" ]; then exit 0; fi

# The first binary entry the machine has, one-line or deb822, as a source entry.
source_entry() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { sub(/^deb/, "deb-src"); print; exit }' "$f" | grep . && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; out = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) { types = $i; continue }
          if ($i ~ /^#/ || $i ~ /^Enabled:/) continue
          out = out $i "\n"
        }
        if (types ~ /[ \t]deb([ \t]|$)/) { printf "Types: deb-src\n%s", out; exit }
      }' "$f" | grep . && return 0
  done
  return 1
}

list=/etc/apt/sources.list.d/pibbets-src.sources
if ! grep -rqsE "^Types:.*deb-src|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  entry=$(source_entry) || { echo "web-deps: no package source configured to take a source entry from" >&2; exit 1; }
  case "$entry" in
  deb-src*) list=/etc/apt/sources.list.d/pibbets-src.list ;;
  esac
  echo "web-deps: adding $list, a source entry for the machine's own package archive"
  printf '%s\n' "$entry" | $sudo tee "$list" >/dev/null
  quietly $sudo apt-get update -qq
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt has checked the files against the archive's signed index; the uploader's own signature
# needs a keyring of every Debian developer, which the machine need not have.
cd "$work"
quietly apt-get source -qq --download-only adplug
quietly dpkg-source --no-check -x adplug_*.dsc src
cd - >/dev/null
mkdir -p "$dest/src"
cp "$work"/src/src/nukedopl.c "$work"/src/src/nukedopl.h "$dest/src/"
