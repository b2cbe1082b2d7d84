#!/usr/bin/env bash
# Times the race display on the sample week's Monday after step 6, at scale 1
# and scale 2: a click on every race through the display models and the
# history window's load of every horse, pinned to one core (medians).
#
# Usage: bench/display.sh [RUNS]        (default 5 passes over every race)
# Environment: BENCH_BUILD_DIR (default build-bench-display), BENCH_WORK
# (default a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-display}

. bench/common.sh
bench_work_dir
bench_timer
bench_build konshu-bench-display
bench_programs
CLICK=$(pwd)/$BUILD_DIR/konshu-bench-display

declare -A PER_CLICK
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-monday" --steps 1,2,4,5,6 >"$dir/prepare.log"
  "${PIN[@]}" "$CLICK" "$dir/app" "$RUNS" >"$WORK/click.txt"
  PER_CLICK[$scale]=$(value click_median_ms "$WORK/click.txt")
  printf 'scale %d: %d races, click median %.3f ms; %d horse histories, median %.3f ms\n' "$scale" \
    "$(value races "$WORK/click.txt")" "${PER_CLICK[$scale]}" "$(value horses "$WORK/click.txt")" \
    "$(value history_median_ms "$WORK/click.txt")"
done
printf 'click at scale 2 / scale 1: %.2fx\n' "$(awk -v a="${PER_CLICK[2]}" -v b="${PER_CLICK[1]}" 'BEGIN {print a / b}')"
echo "targets: under 10 ms per click, 2 ms per history, at most 2.2x per click at scale 2"
