#!/usr/bin/env bash
# Times the web writers of step 6 (race page, day blocks, day print page)
# inside step 6 on the sample week's Monday root, at scale 1 and scale 2,
# pinned to one core: step 6 runs several times with the program's writers,
# a steady clock around each web writer call. Reports the median time per
# race of the three writers together and of each, and the ratio scale 2 /
# scale 1. Targets: under 0.5 ms per race for the three together; at scale 2
# the time per race within 1.3 times. The processor time of the writers is
# reported beside the wall time, which a loaded machine stretches, and the
# targets are decided on its medians.
#
# Usage: bench/web.sh [RUNS]        (default 7 runs of step 6 per scale)
# Environment: BENCH_BUILD_DIR (default build-bench-web), BENCH_WORK (default
# a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-web}

. bench/common.sh
bench_work_dir
bench_timer
bench_build konshu-bench-web
bench_programs
WEB=$(pwd)/$BUILD_DIR/konshu-bench-web

declare -A PER_RACE CPU
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-monday" --steps 1,2,4,5 >"$dir/prepare.log"
  "${PIN[@]}" "$WEB" "$dir/app" "$RUNS" >"$WORK/web.txt"
  PER_RACE[$scale]=$(value per_race_ms "$WORK/web.txt")
  CPU[$scale]=$(value per_race_cpu_ms "$WORK/web.txt")
  printf 'scale %d, monday: %d races; web writers per race, median of %d runs of step 6: %.4f ms' "$scale" \
    "$(value races "$WORK/web.txt")" "$RUNS" "${PER_RACE[$scale]}"
  printf ' (race page %.4f, day blocks %.4f, print page %.4f); processor time %.4f ms\n' \
    "$(value race_page_ms "$WORK/web.txt")" "$(value day_blocks_ms "$WORK/web.txt")" \
    "$(value print_page_ms "$WORK/web.txt")" "$(value per_race_cpu_ms "$WORK/web.txt")"
  closing=$(value closing "$WORK/web.txt")
  [ "$closing" = "予想･結果終了" ] || echo "  step 6 did not end cleanly: $closing" >&2
done
awk -v a="${PER_RACE[1]}" -v b="${PER_RACE[2]}" -v ca="${CPU[1]}" -v cb="${CPU[2]}" 'BEGIN {
  printf "per race at scale 2 / scale 1: %.2f times, processor time %.2f times\n", b / a, cb / ca
}'
echo "target: under 0.5 ms per race (processor time, median): $(both "$(under "${CPU[1]}" 0.5)" "$(under "${CPU[2]}" 0.5)") (scale 1 ${CPU[1]} ms, scale 2 ${CPU[2]} ms)"
echo "target: per race at scale 2 within 1.3 times scale 1 (processor time, median): $(at_most "$(quotient "${CPU[2]}" "${CPU[1]}")" 1.3) ($(quotient "${CPU[2]}" "${CPU[1]}"))"
