#!/usr/bin/env bash
# What the card's output filter costs the whole game: machine seconds per wall second of a
# headless --capture-audio run with --audio-filter card against off. Two scenes: the start
# (the intro's sampled sounds, then the menu's song) and a level with its song and six
# creatures walking. The runs take turns, card then off, so that the machine's noise falls on
# both alike; the figures are medians. Goal: card at least 0.90 of off's speed.
#   bench/audio-filter.sh [BUILD_DIR] [RUNS]     (defaults build/ and 9)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
runs=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/data" "$work/save"
cp -r "$build/data/." "$work/data/"
"$build/bench/bench-make-level-data" "$work/data" >/dev/null
level=1
[ -f "$build/data/Blevel25.gfx" ] && level=25

# speed FILTER SECONDS [OPTION...]: machine seconds per wall second and per CPU second of one
# run (the CPU figure is the steadier one on a shared machine).
speed() {
    local filter=$1 seconds=$2 machine wall user system
    shift 2
    rm -f "$work/ev.jsonl"
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$build/pibbets" --headless --data "$work/data" \
        --save-dir "$work/save" --run-for "$seconds" --capture-audio "$work/a.wav" --audio-filter "$filter" \
        --events "$work/ev.jsonl" "$@" >/dev/null 2>&1
    read -r wall user system <"$work/time"
    # The machine time the run reached, from its exit event.
    machine=$(sed -n 's/^{"t":\([0-9.]*\),"event":"exit".*/\1/p' "$work/ev.jsonl" | tail -1)
    awk -v m="${machine:-0}" -v w="$wall" -v c="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
        'BEGIN { printf "%.2f %.2f\n", m / w, m / c }'
}

# median COLUMN
median() { cut -d' ' -f"$1" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# scene NAME SECONDS [OPTION...]
scene() {
    local name=$1 seconds=$2
    shift 2
    : >"$work/card" && : >"$work/off"
    for _ in $(seq "$runs"); do
        speed card "$seconds" "$@" >>"$work/card"
        speed off "$seconds" "$@" >>"$work/off"
    done
    local column what
    for column in 1 2; do
        what=$([ "$column" = 1 ] && echo "per wall s" || echo "per CPU s ")
        awk -v n="$name" -v w="$what" -v c="$(median "$column" <"$work/card")" \
            -v o="$(median "$column" <"$work/off")" -v r="$runs" 'BEGIN {
            printf "%-30s machine s %s: card %6.1f  off %6.1f  (medians of %d)  card/off %.3f  (goal >= 0.90)\n",
                   n, w, c, o, r, c / o }'
    done
}

echo "== $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
scene "start: intro and menu, 60 s" 60
scene "level $level, 120 s" 120 --replay "$work/data/walk.replay" --level "$level"
