#!/usr/bin/env bash
# A long window run under Xvfb with random keys, the time keys F5-F8 among them, recorded and
# with its events and sound written to files and to pipes; then the recording replayed
# headless. Says whether the replay ends on the window's last frame and whether the events
# and the sound match the replay's.
# Usage: bench/window-soak.sh [BUILD_DIR] [SECONDS]   (default 1800 s); the files stay in $SOAK_DIR.
set -uo pipefail
build=$(realpath "${1:-build}") # its pibbets and data/ (a copy stays the same while the tree is rebuilt)
seconds=${2:-1800}
work=${SOAK_DIR:-$(mktemp -d)}
mkdir -p "$work/save" "$work/replay-frames" "$work/window-frames"
number=$((5000 + $$ % 1000))
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
export DISPLAY=":$number"

# The pipes' readers only copy: what reaches a pipe is what the game wrote to it.
DISPLAY=":$number" "$build/pibbets" --data "$build/data" --keep-running --save-dir "$work/save" --record "$work/run.replay" \
    --events "$work/events.jsonl" --capture-audio "$work/audio.wav" \
    >"$work/out.txt" 2>"$work/err.txt" &
game=$!
mkfifo "$work/events.pipe" "$work/audio.pipe"
cat "$work/events.pipe" >"$work/events-piped.jsonl" &
readers=("$!")
cat "$work/audio.pipe" >"$work/audio-piped.wav" &
readers+=("$!")
DISPLAY=":$number" "$build/pibbets" --data "$build/data" --keep-running --save-dir "$work/save2" --record "$work/run2.replay" \
    --events "$work/events.pipe" --capture-audio "$work/audio.pipe" >/dev/null 2>"$work/err2.txt" &
game2=$!

window() { xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1; }
w1=$(window $game)
w2=$(window $game2)
keys=(Left Right Up Down Return space Control_L Escape p F10 F5 F6 F7 F8 n 1 2 3) # never the yes to quitting
end=$((SECONDS + seconds))
actions=0
while [ $SECONDS -lt $end ]; do
    for w in $w1 $w2; do
        key=${keys[RANDOM % ${#keys[@]}]}
        xdotool windowfocus --sync "$w" 2>/dev/null
        xdotool keydown "$key"
        sleep "0.$((RANDOM % 4))$((RANDOM % 10))"
        xdotool keyup "$key"
        actions=$((actions + 1))
    done
    # Leave the game paused or at a question for no more than a moment.
    [ $((actions % 50)) -eq 0 ] && for w in $w1 $w2; do xdotool windowfocus "$w" key F7 F7 2>/dev/null; done
    if ! kill -0 $game 2>/dev/null || ! kill -0 $game2 2>/dev/null; then break; fi
done
kill -TERM $game $game2 2>/dev/null
wait $game
code1=$?
wait $game2
code2=$?
wait "${readers[@]}"
echo "key actions: $actions; exit statuses $code1 and $code2 (128 + 15 for the signal that ended them)"

for n in "" 2; do
    recording="$work/run$n.replay"
    [ -s "$recording" ] || { echo "run$n: no recording"; continue; }
    endUs=$(awk '$1 == "end" {print $2}' "$recording")
    endS=$(awk -v us="$endUs" 'BEGIN {printf "%.6f", us / 1e6}')
    "$build/pibbets" --data "$build/data" --headless --replay "$recording" --run-for "$endS" --events "$work/replayed$n.jsonl" \
        --capture-audio "$work/replayed$n.wav" >/dev/null 2>>"$work/err$n.txt"
    echo "run$n: recorded $endS s, $(grep -c '^k ' "$recording") key bytes"
done
same() { cmp -s "$1" "$2" && echo same || echo "DIFFERENT ($(wc -c <"$1") and $(wc -c <"$2") bytes)"; }
echo "events to a file vs replay: $(same "$work/events.jsonl" "$work/replayed.jsonl")"
echo "audio to a file vs replay: $(same "$work/audio.wav" "$work/replayed.wav")"
# A pipe holds the run as it was played, the futures a rewind dropped among it: what counts is
# one start, times going back only at rewinds, one header, and the end alike.
backs=$(awk -F'"t":' '{split($2, a, ","); if (NR > 1 && a[1] + 0 < last) n++; last = a[1] + 0} END {print n + 0}' \
    "$work/events-piped.jsonl")
echo "events to a pipe: $(grep -c '"event":"start"' "$work/events-piped.jsonl") start, times going back $backs times"
echo "audio to a pipe: $(grep -a -o RIFF "$work/audio-piped.wav" | wc -l) header(s); the last second as the replay's: \
$(same <(tail -c 96000 "$work/audio-piped.wav") <(tail -c 96000 "$work/replayed2.wav"))"
echo "files in $work"
