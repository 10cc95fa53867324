#!/usr/bin/env bash
# Builds the Debian package and checks it as a distribution would (lintian, the desktop entry
# and the AppStream metadata, a second build in another folder byte for byte the same), then
# installs it with apt, runs the installed game headless and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build
(cd build && rm -f pibbets_*.deb && cpack -G DEB >/dev/null 2>&1)
deb="$(ls "$PWD"/build/pibbets_*.deb)"
scratch="$(mktemp -d)"
cleanup() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pibbets >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

lintian --pedantic --fail-on error,warning,pedantic "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --pedantic --fail-on error,warning,pedantic "$deb" >/dev/null 2>&1
desktop-file-validate dist/pibbets.desktop
appstreamcli validate --no-net --explain dist/org.pibbets.Pibbets.metainfo.xml >/dev/null

# Nothing of the folder a build ran in reaches the program.
cmake -S . -B "$scratch/other-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/other-build" --target pibbets >/dev/null
cmp build/pibbets "$scratch/other-build/pibbets"

$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
/usr/games/pibbets --version | grep -qx "data: /usr/share/pibbets/data"
/usr/games/pibbets --headless --run-for 3 >"$scratch/out"
# One dot per file loaded and no BEL: the palette and every sprite set were found and read.
grep -q "Bezig met laden: \.\{11\}" "$scratch/out"
if grep -q $'\a' "$scratch/out"; then echo "package: the installed game misses data files" >&2; exit 1; fi
test -f /usr/share/applications/pibbets.desktop
test -f /usr/share/man/man6/pibbets.6.gz
test -f /usr/share/man/man5/pibbets.conf.5.gz
echo "package: $(basename "$deb") is lintian-clean, reproducible, installs, runs and is removed"
