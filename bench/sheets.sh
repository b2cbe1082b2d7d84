#!/usr/bin/env bash
# Times the race-card sheet and hit-record writers inside step 6 on the
# sample's Monday root (final results: mmkRCM.txt, lupRCM.txt, tekichu.txt),
# at scale 1 and scale 2. Steps 1, 2, 4 and 5 run once per scale; then step 6
# runs several times, each on a fresh copy of the prepared folder, pinned to
# one core, with a steady clock around each call of the two writers. Reports
# the median time per race of the two writers together (target: under
# 0.5 ms; at scale 2 the time per race should stay the same, taken as within
# 1.3 times scale 1), and the median processor time of the same calls, which
# a busy machine does not inflate: the targets are decided on it.
#
# Usage: bench/sheets.sh [RUNS]        (default 7 timed runs per scale)
# Environment: BENCH_BUILD_DIR (default build-bench-sheets), BENCH_WORK (default
# a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-sheets}

. bench/common.sh
bench_work_dir
bench_timer
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=OFF >/dev/null
cmake --build "$BUILD_DIR" -j4 --target konshu konshu-sample konshu-bench-sheets >/dev/null
bench_programs
SHEETS=$(pwd)/$BUILD_DIR/konshu-bench-sheets

declare -A result cpu
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir" "$WORK/cpu-$scale"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-monday" --steps 1,2,4,5 >"$dir/prepare.log"
  for i in $(seq "$RUNS"); do
    copy=$WORK/run-$scale
    rm -rf "$copy"
    cp -a "$dir/app" "$copy"
    "${PIN[@]}" "$SHEETS" "$copy" >"$WORK/sheets.log"
    grep -q '^closing 予想･結果終了$' "$WORK/sheets.log" ||
      { echo "scale $scale run $i: step 6 did not end cleanly:" >&2; grep '^closing' "$WORK/sheets.log" >&2; }
    sed -n 's/^per_race_ms //p' "$WORK/sheets.log"
    sed -n 's/^per_race_cpu_ms //p' "$WORK/sheets.log" >> "$WORK/cpu-$scale"
  done > "$WORK/times-$scale"
  races=$(sed -n 's/^races //p' "$WORK/sheets.log")
  result[$scale]=$(median < "$WORK/times-$scale")
  echo "sheet writers, scale $scale ($races races): median ${result[$scale]} ms per race over $RUNS runs ($(tr '\n' ' ' < "$WORK/times-$scale"))"
  cpu[$scale]=$(median < "$WORK/cpu-$scale")
  echo "  processor time: median ${cpu[$scale]} ms per race"
done
echo "per race at scale 2 / scale 1: $(quotient "${result[2]}" "${result[1]}") on the clock, $(quotient "${cpu[2]}" "${cpu[1]}") in processor time"
echo "target: under 0.5 ms per race (processor time, median): $(both "$(under "${cpu[1]}" 0.5)" "$(under "${cpu[2]}" 0.5)") (scale 1 ${cpu[1]} ms, scale 2 ${cpu[2]} ms)"
echo "target: the same per race at scale 2, within 1.3 times scale 1 (processor time, median): $(at_most "$(quotient "${cpu[2]}" "${cpu[1]}")" 1.3) ($(quotient "${cpu[2]}" "${cpu[1]}"))"
