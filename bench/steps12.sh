#!/usr/bin/env bash
# Times steps 1 and 2 (fetching the week's data and the structure
# processing) on the sample week, next to their floor: a program that does
# the same reads and writes and nothing else (bench/floor_steps12.cpp).
#
# Builds konshu, konshu-sample and the floor program in Release into their
# own build folder (or uses BENCH_BUILD_DIR as it is when BENCH_NO_BUILD=1),
# makes the sample week with a fixed seed, then runs `konshu run --steps 1,2`
# RUNS times, each time on a fresh copy of the application folder, and the
# floor as many times: it reads every file of the replay root's week data
# set and writes anew, into a fresh copy of the application folder, every
# file the steps wrote, at its size. Reports the median wall time, the
# median processor time (user + system) and the peak memory of each, and
# the ratio steps / floor of the medians and of the fastest runs (on a busy
# machine the fastest runs say more).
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
  bench_build konshu-bench-floor-steps12
fi
bench_programs
FLOOR=$(pwd)/$BUILD_DIR/konshu-bench-floor-steps12

bench_work_dir

# The processor time (user + system, seconds) from the report of GNU time -v.
cpu_s() { awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f", u + s}' "$1"; }

"$SAMPLE" --out "$WORK/sample" --seed "$SEED" --scale "$SCALE" >/dev/null
ROOT=$WORK/sample/replay-$DAY
DATA=$ROOT/TOKURACETCVNRCVN
BYTES=$(du -sb "$DATA" | cut -f1)
INPUTS=$(find "$DATA" -type f | wc -l)

# What the steps write: every file of the application folder that a first
# run made or changed, with its size.
rm -rf "$WORK/app"
cp -r "$WORK/sample/app" "$WORK/app"
touch "$WORK/marker"
sleep 0.01
"$KONSHU" run --folder "$WORK/app" --source "$ROOT" --steps 1,2 >"$WORK/run.log" ||
  { echo "steps12.sh: konshu failed" >&2; cat "$WORK/run.log" >&2; exit 1; }
(cd "$WORK/app" && find . -type f -newer "$WORK/marker" -printf '%s %P\n' | sort -k2) >"$WORK/written.list"
OUT_BYTES=$(awk '{s += $1} END {print s}' "$WORK/written.list")
OUTPUTS=$(wc -l <"$WORK/written.list")

step_times=() step_cpus=() step_peaks=() floor_times=() floor_cpus=() floor_peaks=()
for i in $(seq 1 "$RUNS"); do
  rm -rf "$WORK/app"
  cp -r "$WORK/sample/app" "$WORK/app"
  sync
  t0=$(now)
  "$TIME" -v "$KONSHU" run --folder "$WORK/app" --source "$ROOT" --steps 1,2 >"$WORK/run.log" 2>"$WORK/time.log" ||
    { echo "steps12.sh: konshu failed" >&2; cat "$WORK/run.log" >&2; exit 1; }
  t1=$(now)
  step_times+=("$(seconds "$t0" "$t1")")
  step_cpus+=("$(cpu_s "$WORK/time.log")")
  step_peaks+=("$(peak_kb "$WORK/time.log")")
  rm -rf "$WORK/floor"
  cp -r "$WORK/sample/app" "$WORK/floor"
  sync
  t0=$(now)
  "$TIME" -v "$FLOOR" "$DATA" "$WORK/written.list" "$WORK/floor" >"$WORK/floor.log" 2>"$WORK/time.log" ||
    { echo "steps12.sh: the floor program failed" >&2; exit 1; }
  t1=$(now)
  floor_times+=("$(seconds "$t0" "$t1")")
  floor_cpus+=("$(cpu_s "$WORK/time.log")")
  floor_peaks+=("$(peak_kb "$WORK/time.log")")
done

STEP=$(printf '%s\n' "${step_times[@]}" | median)
STEP_CPU=$(printf '%s\n' "${step_cpus[@]}" | median)
FLOOR_T=$(printf '%s\n' "${floor_times[@]}" | median)
FLOOR_CPU=$(printf '%s\n' "${floor_cpus[@]}" | median)
STEP_PEAK=$(printf '%s\n' "${step_peaks[@]}" | sort -g | tail -1)
FLOOR_PEAK=$(printf '%s\n' "${floor_peaks[@]}" | sort -g | tail -1)
echo "sample week: seed $SEED, scale $SCALE, $DAY root, $RUNS runs"
echo "reads $BYTES bytes from $INPUTS files, writes $OUT_BYTES bytes to $OUTPUTS files"
echo "steps 1,2: median ${STEP} s wall, ${STEP_CPU} s processor, peak ${STEP_PEAK} KB   (runs: ${step_times[*]})"
echo "floor:     median ${FLOOR_T} s wall, ${FLOOR_CPU} s processor, peak ${FLOOR_PEAK} KB   (runs: ${floor_times[*]})"
STEP_MIN=$(printf '%s\n' "${step_times[@]}" | sort -g | head -1)
FLOOR_MIN=$(printf '%s\n' "${floor_times[@]}" | sort -g | head -1)
awk -v a="$STEP" -v b="$FLOOR_T" -v c="$STEP_MIN" -v d="$FLOOR_MIN" 'BEGIN {
  if (b > 0 && d > 0) printf "ratio steps 1,2 / floor: %.1f of the medians, %.1f of the fastest runs (%s s / %s s) (target: at most 4)\n", a / b, c / d, c, d
  else print "ratio steps 1,2 / floor: the floor took no measurable time" }'
