#!/usr/bin/env bash
# Times the sheet-variant and export writers of step 6 (PC sheet, twi sheet,
# win/place sheets, win tickets, external index line) on the sample week's
# Monday root, at scale 1 and scale 2, pinned to one core: each run is a
# whole step 6 on a fresh copy of the prepared folder, with a steady clock
# around each of the six writer calls. Reports the median time per race of
# the six together; target under 1 ms per race, and at scale 2 within 1.3
# times scale 1.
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

declare -A result races
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-monday" --steps 1,2,4,5 >"$dir/prepare.log"
  for i in $(seq "$RUNS"); do
    rm -rf "$WORK/run"
    cp -a "$dir/app" "$WORK/run"
    "${PIN[@]}" "$EXPORTS" "$WORK/run" >"$WORK/out"
    races[$scale]=$(sed -n 's/^races //p' "$WORK/out")
    sed -n 's/^per_race_ms //p' "$WORK/out"
  done > "$WORK/times-$scale"
  result[$scale]=$(median < "$WORK/times-$scale")
  echo "exports writers, Monday scale $scale (${races[$scale]} races): median ${result[$scale]} ms per race over $RUNS runs"
done
awk -v a="${result[1]}" -v b="${result[2]}" 'BEGIN { printf "per race at scale 2: %.2f times scale 1 (limit 1.3); under 1 ms: %s\n", b / a, (a < 1 && b < 1) ? "yes" : "no" }'
