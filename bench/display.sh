#!/usr/bin/env bash
# Times the race display on the sample week's Monday after step 6, at scale 1
# and scale 2: a click on every race through the display models and the
# history window's load of every horse, pinned to one core (medians); at
# scale 1 also a click through the predictions window offscreen, its views
# refreshed and the open page painted.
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
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=ON >/dev/null
cmake --build "$BUILD_DIR" -j4 --target konshu konshu-sample konshu-bench-display konshu-bench-display-view >/dev/null
bench_programs
CLICK=$(pwd)/$BUILD_DIR/konshu-bench-display
VIEW=$(pwd)/$BUILD_DIR/konshu-bench-display-view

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
  if [ "$scale" = 1 ]; then
    QT_QPA_PLATFORM=offscreen "${PIN[@]}" "$VIEW" "$dir/app" "$RUNS" >"$WORK/view.txt" 2>/dev/null
    printf 'scale 1: click through the window offscreen, median %.3f ms on page 残差, %.3f ms on page 3連単\n' \
      "$(value view_click_median_ms "$WORK/view.txt")" "$(value view_click_trifecta_median_ms "$WORK/view.txt")"
  fi
done
printf 'click at scale 2 / scale 1: %.2fx\n' "$(awk -v a="${PER_CLICK[2]}" -v b="${PER_CLICK[1]}" 'BEGIN {print a / b}')"
echo "targets: under 10 ms per click, 2 ms per history, 100 ms through the window, at most 2.2x per click at scale 2"
