#!/usr/bin/env bash
# The figures of every shipped sound and song as the game's capture hears them: peak, loudest
# 50 ms and the power above 10 kHz against the whole, in dB.
#   scripts/mix-figures.sh DATA_DIR BIN_DIR [OPTION...]
# BIN_DIR holds pibbets and pibbets-music (a build folder); the options go to both (for
# example --audio-filter off). Each effect is heard in the intro in place of its logo jingle,
# which starts at machine second 3.42, with the next sound (the intro's own, measured as it
# comes) at 6.43.
set -eu
data=$1 bin=$2
shift 2
wavstat=$(dirname "$0")/../build/tools/sounds/pibbets-wavstat
[ -x "${WAVSTAT:-$wavstat}" ] && wavstat=${WAVSTAT:-$wavstat}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figures() { "$wavstat" --window "$2" "$3" "$1" | sed -E 's/^[^ ]+ +//'; }

for sound in Splat1 Splash4 Yahoo Land1 Boom Bridge1 auw Space Tick Rozu Intro; do
    rm -rf "$work/data" && cp -r "$data" "$work/data"
    case $sound in Rozu | Intro) ;; *) cp "$data/$sound.gld" "$work/data/Rozu.gld" ;; esac
    from=3.4 to=6.4 runfor=6.4
    [ "$sound" = Intro ] && from=6.4 to=20.1 runfor=20.1
    "$bin/pibbets" --headless --data "$work/data" --save-dir "$work/save" --run-for "$runfor" \
        --capture-audio "$work/$sound.wav" "$@" >/dev/null
    printf '%-12s %s\n' "$sound.gld" "$(figures "$work/$sound.wav" "$from" "$to")"
done
for n in 1 2 3 4 5; do
    "$bin/pibbets-music" render "$data/Music$n.mus" "$work/Music$n.wav" --seconds 60 "$@"
    printf '%-12s %s\n' "Music$n.mus" "$(figures "$work/Music$n.wav" 0 60)"
done
