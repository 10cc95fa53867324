#!/usr/bin/env bash
# The pictures and sound figures that docs/art compares, from one build's content:
#   scripts/art-figures.sh BUILD_DIR OUT_DIR
# OUT_DIR gets the screens as the headless program shows them (the help's pages, the
# difficulty choice, the quit question and six levels, in Dutch and in English) and, from
# runs with the sound captured, spectrograms of the intro (45 s without a key) and of the
# change from level 6 to 7 (level 6's solution with the music on, seconds 9 to 17).
set -eu
build=$1 out=$2
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
run() { "$build/pibbets" --headless --data "$build/data" --save-dir "$scratch/save" "$@" >/dev/null 2>&1; }
shot() { # NAME SECOND options...
  local name=$1 at=$2
  shift 2
  rm -rf "$scratch/f"
  run --run-for "$at" --capture-frames "$scratch/f" --capture-at "$at" "$@"
  mv "$scratch/f"/*.png "$out/$name.png"
}
menu() { # NAME SECOND LANGUAGE SCANCODES...: Space ends the ride at 12 s, the keys from 15 s
  local name=$1 at=$2 lang=$3 t=15000000 r="$scratch/$1.replay"
  shift 3
  printf 'pibbets-replay 1\ntime-of-day 10:00:00\nsound-card 220,5,1\nparams\nfile Settings.Set 0101\n' >"$r"
  printf 'k 12000000 39\nk 12100000 b9\n' >>"$r"
  for c in "$@"; do
    printf 'k %d %s\nk %d %x\n' $t "$c" $((t + 100000)) $((0x$c | 0x80)) >>"$r"
    t=$((t + 400000))
  done
  printf 'end %d\n' $((t + 1000000)) >>"$r"
  shot "$name" "$at" --replay "$r" --language "$lang"
}
spectrogram() { # WAV PNG [FILTER]
  ffmpeg -hide_banner -loglevel error -y -i "$1" \
    -filter_complex "${3:+$3,}showspectrumpic=s=720x200:legend=1:scale=log:fscale=lin:stop=8000" "$2"
}
for lang in nl en; do
  menu help-legend-$lang 19 $lang 50 50 50 50 50 1c 50 1c
  menu help-1-$lang 19.5 $lang 50 50 50 50 50 1c 50 1c 39
  menu help-2-$lang 20 $lang 50 50 50 50 50 1c 50 1c 39 39
  menu help-controls-$lang 19 $lang 50 50 50 50 50 1c 50 50 1c
  menu keuze-$lang 17 $lang 1c
  menu quit-$lang 17 $lang 48 1c
  for n in 01 06 10 16 18 22; do shot "level$n-$lang" 4 --level "${n#0}" --difficulty 0 --language $lang; done
done
run --run-for 45 --capture-audio "$scratch/intro.wav"
spectrogram "$scratch/intro.wav" "$out/intro-sound.png"
sed 's/^file Settings.Set 0000/file Settings.Set 0101/' "$build/solutions/Level06.replay" >"$scratch/l6.replay"
run --replay "$scratch/l6.replay" --run-for 24 --capture-audio "$scratch/level7.wav"
spectrogram "$scratch/level7.wav" "$out/level7-song-change.png" "atrim=9:17,asetpts=N/SR/TB"
ls "$out"
