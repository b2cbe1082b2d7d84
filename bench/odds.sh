#!/usr/bin/env bash
# Times the odds and race-day jobs on the sample week, on one core:
#   Monday:   `odds` (this week's odds fetch) next to `cp -r` of the odds
#             data set, and `oddstables` (the odds tables);
#   race day (the Sunday-morning root): `II,IV` (real-time odds and their
#             tables), `III` (real-time results) and `2,scratch` next to `2`.
# Each job runs RUNS times on a fresh copy of a folder prepared with steps 1
# and 2, pinned to one core (BENCH_CORE, default 0); the median wall time,
# the peak memory (from the kernel: konshu-bench-rusage) and the time per
# race are reported. With BENCH_SCALE2=1 (the default) the tables and the scratch
# processing are timed again on a week twice as large.
#
# Usage: bench/odds.sh [RUNS]   (default 5)
# Environment: BENCH_BUILD_DIR (default build-bench-odds), BENCH_NO_BUILD=1,
# BENCH_SEED (default 20261212), BENCH_SCALE2 (default 1), BENCH_CORE, BENCH_WORK.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
RUNS=${1:-5}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-odds}
SEED=${BENCH_SEED:-20261212}

if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build
fi
bench_programs
bench_timer
bench_work_dir

per_race_ms() { awk -v s="$1" -v n="$2" 'BEGIN { if (n > 0) printf "%.2f", s * 1000 / n; else print "-" }'; }

# The races the last timed run fetched real-time odds for, as its summary says.
fetched_races() { sed -n 's/.*real-time odds: races fetched \([0-9]*\).*/\1/p' "$WORK/run.log" | head -1; }

# prepare SCALE ROOT: a sample week and an application folder after steps 1 and 2.
prepare() {
  local scale=$1 root=$2
  local dir=$WORK/scale$scale
  [ -d "$dir/sample" ] || "$SAMPLE" --out "$dir/sample" --seed "$SEED" --scale "$scale" >/dev/null
  rm -rf "$dir/prepared-$root"
  cp -r "$dir/sample/app" "$dir/prepared-$root"
  "$KONSHU" run --folder "$dir/prepared-$root" --source "$dir/sample/replay-$root" --steps 1,2 >/dev/null
}

# job SCALE ROOT STEPS: runs the steps RUNS times on fresh copies; sets MEDIAN and PEAK.
job() {
  local scale=$1 root=$2 steps=$3
  local dir=$WORK/scale$scale
  local times=() peaks=()
  for i in $(seq 1 "$RUNS"); do
    rm -rf "$WORK/app"
    cp -r "$dir/prepared-$root" "$WORK/app"
    sync
    local t0 t1
    t0=$(now)
    "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$WORK/app" --source "$dir/sample/replay-$root" \
      --steps "$steps" >"$WORK/run.log" ||
      { echo "odds.sh: konshu failed on $steps" >&2; cat "$WORK/run.log" >&2; exit 1; }
    t1=$(now)
    times+=("$(seconds "$t0" "$t1")")
    peaks+=("$(value peak_kb "$WORK/usage.txt")")
  done
  MEDIAN=$(printf '%s\n' "${times[@]}" | median)
  PEAK=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
  printf '  %-12s scale %s: median %s s, peak %s KB   (runs: %s)\n' "$steps" "$scale" "$MEDIAN" "$PEAK" "${times[*]}"
}

# The start-up cost every run carries: the load step (which removes the
# real-time files) and IV, which then finds no real-time odds to read.
baseline() { job "$1" "$2" IV >/dev/null; BASE=$MEDIAN; }

echo "sample week: seed $SEED, $RUNS runs each, one core${PIN:+ (${PIN[*]})}"
for scale in 1 2; do
  [ "$scale" = 2 ] && [ "${BENCH_SCALE2:-1}" != 1 ] && break
  dir=$WORK/scale$scale
  prepare "$scale" monday
  prepare "$scale" sunday
  races=$(ls "$dir/sample/replay-monday/0B30" | wc -l)
  echo "scale $scale: $races races"

  echo "Monday:"
  baseline "$scale" monday
  if [ "$scale" = 1 ]; then
    job 1 monday odds
    ODDS=$MEDIAN
    cp_times=()
    for i in $(seq 1 "$RUNS"); do
      rm -rf "$WORK/copy"
      sync
      t0=$(now)
      "${PIN[@]}" cp -r "$dir/sample/replay-monday/TOKURACETCOVRCOV" "$WORK/copy"
      t1=$(now)
      cp_times+=("$(seconds "$t0" "$t1")")
    done
    COPY=$(printf '%s\n' "${cp_times[@]}" | median)
    echo "  cp -r TOKURACETCOVRCOV: median $COPY s   (runs: ${cp_times[*]})"
    awk -v a="$ODDS" -v c="$BASE" -v b="$COPY" 'BEGIN { if (b > 0) printf "  ratio odds / cp: %.1f, beyond the start-up (%s s): %.1f (target: at most 3)\n", a / b, c, (a - c) / b }'
  fi
  # The tables read this week's odds files: prepared by one run of `odds`.
  "$KONSHU" run --folder "$dir/prepared-monday" --source "$dir/sample/replay-monday" --steps odds >/dev/null
  job "$scale" monday oddstables
  echo "  odds tables: $(per_race_ms "$(awk -v a="$MEDIAN" -v b="$BASE" 'BEGIN{print a-b}')" "$races") ms per race beyond the start-up (${BASE} s) (target: under 2)"

  echo "race day:"
  baseline "$scale" sunday
  if [ "$scale" = 1 ]; then
    job 1 sunday II,IV
    fetched=$(fetched_races)
    echo "  II,IV: $(per_race_ms "$(awk -v a="$MEDIAN" -v b="$BASE" 'BEGIN{print a-b}')" "$fetched") ms per race fetched ($fetched) (target: under 5 for II)"
    job 1 sunday III
    fetched=$(fetched_races)
    echo "  III: $(per_race_ms "$(awk -v a="$MEDIAN" -v b="$BASE" 'BEGIN{print a-b}')" "$fetched") ms per race fetched ($fetched) (target: under 5)"
  fi
  job "$scale" sunday 2
  TWO=$MEDIAN
  job "$scale" sunday 2,scratch
  awk -v a="$MEDIAN" -v b="$TWO" 'BEGIN { printf "  scratch alone: %.4f s, step 2: %.4f s (target: scratch no slower than 2)\n", a - b, b }'
done
