#!/usr/bin/env bash
# Remakes the README's screenshots in docs/ from the built content, with the headless
# program's frame capture.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/pibbets
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p docs

# shot NAME SECOND [options...]: the screen at machine second SECOND of a headless run.
shot() {
  local name="$1" at="$2"
  shift 2
  "$program" --headless --save-dir "$scratch/save" --run-for "$at" \
    --capture-frames "$scratch/$name" --capture-at "$at" "$@" >/dev/null
  mv "$scratch/$name"/*.png "docs/$name.png"
}

# The intro's ride, then the main menu after Space has ended it.
shot intro 10
printf 'pibbets-replay 1\ntime-of-day 10:00:00\nsound-card 220,5,1\nparams\nfile Settings.Set 0101\nk 12000000 39\nk 12100000 b9\nend 13000000\n' \
  >"$scratch/menu.replay"
shot menu 15.5 --replay "$scratch/menu.replay"
shot level01 4 --level 1 --difficulty 0
shot level12 4 --level 12 --difficulty 0
shot level20 4 --level 20 --difficulty 0
ls -l docs/*.png
