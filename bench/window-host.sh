#!/usr/bin/env bash
# CPU use (per cent of one core) and peak resident memory of the window host under Xvfb,
# over 30 seconds of a level at the default window size. Goals: 12 % and 60 MB.
# Usage: bench/window-host.sh [BUILD_DIR] [extra options for the game, e.g. --vsync off]
set -euo pipefail
build=${1:-build}
shift || true
seconds=${BENCH_SECONDS:-30}
number=$((4000 + $$ % 1000))
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$save"' EXIT
save=$(mktemp -d)
sleep 1

measure() {
    local xvfb_before xvfb_after user system wall peak_kb
    xvfb_before=$(awk '{print $14 + $15}' "/proc/$xvfb/stat")
    DISPLAY=":$number" /usr/bin/time -f '%U %S %e %M' -o "$save/time" "$@" >/dev/null 2>"$save/err"
    xvfb_after=$(awk '{print $14 + $15}' "/proc/$xvfb/stat")
    read -r user system wall peak_kb < "$save/time"
    awk -v u="$user" -v s="$system" -v w="$wall" -v kb="$peak_kb" -v x=$((xvfb_after - xvfb_before)) \
        -v t="$(getconf CLK_TCK)" -v what="$1" 'BEGIN {
        printf "%s: %.1f s: CPU %.1f %% of one core (goal 12), peak resident %.1f MB (goal 60); Xvfb itself %.1f %%\n",
               what, w, 100 * (u + s) / w, kb / 1024, 100 * x / t / w }'
}

# The game in level 1 (its screen changes only as much as the level does), then the frame loop
# with the screen changing at every retrace: the most presenting there can be.
measure "$build/pibbets" --level 1 --keep-running --run-for "$seconds" --save-dir "$save" "$@"
measure "$build/bench/bench-window-level" --keep-running --run-for "$seconds" --save-dir "$save" "$@"
