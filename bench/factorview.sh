#!/usr/bin/env bash
# Times the factor-weight viewer: the turf viewer's data load on the sample's
# set, on a set with every item doubled and on one with 6000 categories in
# each of the 30 items (linear growth: the time per category should stay
# within 1.5 times the sample's), and the turf window loaded and shown
# offscreen on the sample. Every timed program is pinned to one core
# (BENCH_CORE, default 0). Each run is measured on the steady clock and in
# the process's processor time; the targets are decided on the medians of the
# processor time, which a busy machine hardly stretches.
#
# Usage: bench/factorview.sh [RUNS]        (default 11 timed runs each)
# Environment: BENCH_BUILD_DIR (default build-bench-factorview), BENCH_CORE, BENCH_WORK
# (default a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-11}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-factorview}

. bench/common.sh
bench_work_dir
# Release, with the windows: the window is timed too.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=ON >/dev/null
cmake --build "$BUILD_DIR" -j4 --target konshu-sample konshu-bench-factorview konshu-bench-factorview-window >/dev/null
bench_programs
bench_timer
LOAD=$(pwd)/$BUILD_DIR/konshu-bench-factorview
WINDOW=$(pwd)/$BUILD_DIR/konshu-bench-factorview-window

"$SAMPLE" --out "$WORK/sample" >/dev/null
"$LOAD" derive "$WORK/sample/app" "$WORK/double" double
"$LOAD" derive "$WORK/sample/app" "$WORK/max" max

base_per="" base_cpu_per="" worst_ratio=0
for set in sample double max; do
  folder=$WORK/$set
  [ "$set" = sample ] && folder=$WORK/sample/app
  "${PIN[@]}" "$LOAD" load "$folder" "$RUNS" >"$WORK/load.txt"
  n=$(value categories "$WORK/load.txt")
  ms=$(value median_ms "$WORK/load.txt")
  cpu=$(value cpu_median_ms "$WORK/load.txt")
  kib=$(value peak_kib "$WORK/load.txt")
  per=$(awk -v ms="$ms" -v n="$n" 'BEGIN {printf "%.3f", ms * 1000 / n}')
  [ -z "$base_per" ] && base_per=$per
  ratio=$(awk -v a="$per" -v b="$base_per" 'BEGIN {printf "%.2f", a / b}')
  printf 'turf data load, %-6s: %6d categories, median %8.3f ms over %d runs, %.3f us per category (%sx the sample), peak memory %d MiB\n' \
    "$set" "$n" "$ms" "$RUNS" "$per" "$ratio" "$((kib / 1024))"
  cpu_per=$(awk -v ms="$cpu" -v n="$n" 'BEGIN {printf "%.3f", ms * 1000 / n}')
  [ -z "$base_cpu_per" ] && base_cpu_per=$cpu_per
  cpu_ratio=$(quotient "$cpu_per" "$base_cpu_per")
  printf '  processor time: median %.3f ms, %.3f us per category (%sx the sample)\n' "$cpu" "$cpu_per" "$cpu_ratio"
  [ "$set" = sample ] && data_cpu=$cpu
  [ "$(at_most "$cpu_ratio" "$worst_ratio")" = met ] || worst_ratio=$cpu_ratio
done

QT_QPA_PLATFORM=offscreen "${PIN[@]}" "$WINDOW" "$WORK/sample/app" "$RUNS" >"$WORK/window.txt" 2>/dev/null
printf 'turf window loaded and shown offscreen, sample: median %.3f ms over %d runs, peak memory %d MiB\n' \
  "$(value median_ms "$WORK/window.txt")" "$RUNS" "$(( $(value peak_kib "$WORK/window.txt") / 1024 ))"
window_cpu=$(value cpu_median_ms "$WORK/window.txt")
printf '  processor time: median %.3f ms\n' "$window_cpu"
echo "target: turf data of the sample under 50 ms (processor time, median): $(under "$data_cpu" 50) ($data_cpu ms)"
echo "target: window under 500 ms (processor time, median): $(under "$window_cpu" 500) ($window_cpu ms)"
echo "target: time per category within 1.5 times the sample's (processor time, median): $(at_most "$worst_ratio" 1.5) (largest ${worst_ratio}x)"
