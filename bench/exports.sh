#!/usr/bin/env bash
# Times the sheet-variant and export writers of step 6 (PC sheet, twi sheet,
# win/place sheets, win tickets, external index line) on the sample week's
# Monday root, at scale 1 and scale 2, pinned to one core: each run is a
# whole step 6 on a fresh copy of the prepared folder, with a steady clock
# around each of the six writer calls and their processor time. Reports the
# median time per race of the six together, on the clock and in processor
# time; targets under 1 ms per race, and at scale 2 within 1.3 times scale
# 1, decided on the median processor time, which a busy machine hardly
# stretches.
#
# Usage: bench/exports.sh [RUNS]        (default 7 timed runs per scale)
# Environment: BENCH_BUILD_DIR (default build-bench-exports), BENCH_WORK
# (default a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-exports}

. bench/common.sh
bench_work_dir
bench_timer
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=OFF >/dev/null
cmake --build "$BUILD_DIR" -j4 --target konshu konshu-sample konshu-bench-exports >/dev/null
bench_programs
EXPORTS=$(pwd)/$BUILD_DIR/konshu-bench-exports

declare -A result races cpu
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-monday" --steps 1,2,4,5 >"$dir/prepare.log"
  rm -f "$WORK/cpu-$scale"
  for i in $(seq "$RUNS"); do
    rm -rf "$WORK/run"
    cp -a "$dir/app" "$WORK/run"
    "${PIN[@]}" "$EXPORTS" "$WORK/run" >"$WORK/out"
    races[$scale]=$(sed -n 's/^races //p' "$WORK/out")
    sed -n 's/^per_race_ms //p' "$WORK/out"
    value per_race_cpu_ms "$WORK/out" >> "$WORK/cpu-$scale"
  done > "$WORK/times-$scale"
  result[$scale]=$(median < "$WORK/times-$scale")
  cpu[$scale]=$(median < "$WORK/cpu-$scale")
  echo "exports writers, Monday scale $scale (${races[$scale]} races): median ${result[$scale]} ms per race over $RUNS runs"
  echo "  processor time: median ${cpu[$scale]} ms per race"
done
echo "per race at scale 2: $(quotient "${result[2]}" "${result[1]}") times scale 1 on the clock, $(quotient "${cpu[2]}" "${cpu[1]}") in processor time"
echo "target: under 1 ms per race (processor time, median): $(both "$(under "${cpu[1]}" 1)" "$(under "${cpu[2]}" 1)") (scale 1 ${cpu[1]} ms, scale 2 ${cpu[2]} ms)"
echo "target: per race at scale 2 within 1.3 times scale 1 (processor time, median): $(at_most "$(quotient "${cpu[2]}" "${cpu[1]}")" 1.3) ($(quotient "${cpu[2]}" "${cpu[1]}"))"
