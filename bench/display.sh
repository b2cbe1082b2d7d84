#!/usr/bin/env bash
# Times the race display on the sample week's Monday after step 6, at scale 1
# and scale 2: a click on every race through the display models and the
# history window's load of every horse, pinned to one core (medians); at
# scale 1 also a click through the predictions window offscreen, its views
# refreshed and the open page painted. Each timed call is measured on the
# steady clock and in processor time; the targets are decided on the medians
# of the processor time, which a busy machine hardly stretches.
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

declare -A PER_CLICK CLICK_CPU HISTORY_CPU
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
  CLICK_CPU[$scale]=$(value click_cpu_median_ms "$WORK/click.txt")
  HISTORY_CPU[$scale]=$(value history_cpu_median_ms "$WORK/click.txt")
  printf '  processor time: click median %.3f ms, history median %.3f ms\n' "${CLICK_CPU[$scale]}" "${HISTORY_CPU[$scale]}"
  if [ "$scale" = 1 ]; then
    QT_QPA_PLATFORM=offscreen "${PIN[@]}" "$VIEW" "$dir/app" "$RUNS" >"$WORK/view.txt" 2>/dev/null
    printf 'scale 1: click through the window offscreen, median %.3f ms on page 残差, %.3f ms on page 3連単\n' \
      "$(value view_click_median_ms "$WORK/view.txt")" "$(value view_click_trifecta_median_ms "$WORK/view.txt")"
    VIEW_CPU=$(value view_click_cpu_median_ms "$WORK/view.txt")
    VIEW_TRIFECTA_CPU=$(value view_click_trifecta_cpu_median_ms "$WORK/view.txt")
    printf '  processor time: %.3f ms on page 残差, %.3f ms on page 3連単\n' "$VIEW_CPU" "$VIEW_TRIFECTA_CPU"
  fi
done
printf 'click at scale 2 / scale 1: %.2fx, processor time %.2fx\n' "$(quotient "${PER_CLICK[2]}" "${PER_CLICK[1]}")" \
  "$(quotient "${CLICK_CPU[2]}" "${CLICK_CPU[1]}")"
echo "target: under 10 ms per click (processor time, median): $(both "$(under "${CLICK_CPU[1]}" 10)" "$(under "${CLICK_CPU[2]}" 10)") (scale 1 ${CLICK_CPU[1]} ms, scale 2 ${CLICK_CPU[2]} ms)"
echo "target: under 2 ms per history (processor time, median): $(both "$(under "${HISTORY_CPU[1]}" 2)" "$(under "${HISTORY_CPU[2]}" 2)") (scale 1 ${HISTORY_CPU[1]} ms, scale 2 ${HISTORY_CPU[2]} ms)"
echo "target: under 100 ms per click through the window (processor time, median): $(both "$(under "$VIEW_CPU" 100)" "$(under "$VIEW_TRIFECTA_CPU" 100)") (page 残差 $VIEW_CPU ms, page 3連単 $VIEW_TRIFECTA_CPU ms)"
echo "target: click at scale 2 at most 2.2 times scale 1 (processor time, median): $(at_most "$(quotient "${CLICK_CPU[2]}" "${CLICK_CPU[1]}")" 2.2) ($(quotient "${CLICK_CPU[2]}" "${CLICK_CPU[1]}"))"
