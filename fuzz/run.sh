#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them all at once, each for SECONDS, then
# prints per target the executions, the coverage reached and the crashes found.
#   fuzz/run.sh [SECONDS] [TARGET...]
# Findings land in build-fuzz/findings/TARGET; the grown corpus stays in build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build="build-fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DPIBBETS_FUZZ=ON >/dev/null
cmake --build "$build" >/dev/null

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

# Seeds: the hand-made cases, and the built content when there is some.
content=()
if [ -d build/data ] && [ -n "$(ls -A build/data 2>/dev/null)" ]; then content=(build/data); fi
"$build"/fuzz/pibbets_fuzz_seeds "$build/seeds" "${content[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  # -close_fd_mask=1: the game's own text output (reports, BELs) would drown the log.
  "$build/fuzz/fuzz_$t" "$build/corpus/$t" "$build/seeds/$t" -max_total_time="$seconds" \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -close_fd_mask=1 \
    -artifact_prefix="$build/findings/$t/" >"$build/findings/$t.log" 2>&1 &
done
wait || true

status=0
printf '%-10s %12s %8s %8s %8s\n' target executions cov ft crashes
for t in "${targets[@]}"; do
  log="$build/findings/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
  crashes=$(find "$build/findings/$t" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  printf '%-10s %12s %8s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
  if [ "$crashes" -ne 0 ] || [ -z "$execs" ]; then status=1; fi
done
exit $status
