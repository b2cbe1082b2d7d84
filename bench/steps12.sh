#!/usr/bin/env bash
# Times steps 1 and 2 (fetching the week's data and the structure
# processing) on the sample week, next to copying the same bytes with cp.
#
# Builds konshu and konshu-sample in Release into their own build folder (or
# uses BENCH_BUILD_DIR as it is when BENCH_NO_BUILD=1), makes the sample week
# with a fixed seed, then runs `konshu run --steps 1,2` RUNS times, each time
# on a fresh copy of the application folder, and `cp -r` of the replay
# root's week data set as many times. Reports the median wall time and the
# peak memory of each, and the ratio konshu / cp.
#
# Usage: bench/steps12.sh [RUNS] [friday|monday]   (default 5 runs, monday)
# Environment: BENCH_BUILD_DIR (default build-bench-steps12), BENCH_SCALE
# (default 1; 2 makes the week twice as large), BENCH_SEED (default
# 20261212), BENCH_WORK (default a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
RUNS=${1:-5}
DAY=${2:-monday}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-steps12}
SCALE=${BENCH_SCALE:-1}
SEED=${BENCH_SEED:-20261212}
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "steps12.sh: $TIME (GNU time) is needed for the peak memory" >&2; exit 2; }
case "$DAY" in friday|monday) ;; *) echo "steps12.sh: the day is friday or monday" >&2; exit 2 ;; esac

if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build
fi
bench_programs

bench_work_dir


"$SAMPLE" --out "$WORK/sample" --seed "$SEED" --scale "$SCALE" >/dev/null
ROOT=$WORK/sample/replay-$DAY
DATA=$ROOT/TOKURACETCVNRCVN
BYTES=$(du -sb "$DATA" | cut -f1)

step_times=() step_peaks=() cp_times=() cp_peaks=()
for i in $(seq 1 "$RUNS"); do
  rm -rf "$WORK/app" "$WORK/copy"
  cp -r "$WORK/sample/app" "$WORK/app"
  t0=$(now)
  "$TIME" -v "$KONSHU" run --folder "$WORK/app" --source "$ROOT" --steps 1,2 >"$WORK/run.log" 2>"$WORK/time.log" ||
    { echo "steps12.sh: konshu failed" >&2; cat "$WORK/run.log" >&2; exit 1; }
  t1=$(now)
  step_times+=("$(seconds "$t0" "$t1")")
  step_peaks+=("$(peak_kb "$WORK/time.log")")
  sync
  t0=$(now)
  "$TIME" -v cp -r "$DATA" "$WORK/copy" 2>"$WORK/time.log"
  t1=$(now)
  cp_times+=("$(seconds "$t0" "$t1")")
  cp_peaks+=("$(peak_kb "$WORK/time.log")")
done

STEP=$(printf '%s\n' "${step_times[@]}" | median)
COPY=$(printf '%s\n' "${cp_times[@]}" | median)
STEP_PEAK=$(printf '%s\n' "${step_peaks[@]}" | sort -g | tail -1)
COPY_PEAK=$(printf '%s\n' "${cp_peaks[@]}" | sort -g | tail -1)
echo "sample week: seed $SEED, scale $SCALE, $DAY root, $BYTES bytes of week data, $RUNS runs"
echo "steps 1,2: median ${STEP} s, peak ${STEP_PEAK} KB   (runs: ${step_times[*]})"
echo "cp -r:     median ${COPY} s, peak ${COPY_PEAK} KB   (runs: ${cp_times[*]})"
awk -v a="$STEP" -v b="$COPY" 'BEGIN { if (b > 0) printf "ratio steps 1,2 / cp: %.1f\n", a / b; else print "ratio steps 1,2 / cp: cp took no measurable time" }'
