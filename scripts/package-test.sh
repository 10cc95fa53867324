#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, runs the installed game headless and
# removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
(cd build && rm -f pibbets_*.deb && cpack -G DEB >/dev/null)
deb="$(ls "$PWD"/build/pibbets_*.deb)"
scratch="$(mktemp -d)"
cleanup() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pibbets >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
/usr/bin/pibbets --version | grep -qx "data: /usr/share/pibbets/data"
/usr/bin/pibbets --headless --run-for 3 >"$scratch/out"
# One dot per file loaded and no BEL: the palette and every sprite set were found and read.
grep -q "Bezig met laden: \.\{11\}" "$scratch/out"
if grep -q $'\a' "$scratch/out"; then echo "package: the installed game misses data files" >&2; exit 1; fi
test -f /usr/share/applications/pibbets.desktop
test -f /usr/share/man/man6/pibbets.6.gz -o -f /usr/share/man/man6/pibbets.6
echo "package: $(basename "$deb") installs, runs and is removed"
