#!/usr/bin/env bash
# Times the odds and race-day jobs on the sample week, on one core:
#   Monday:   `odds` (this week's odds fetch) next to `cp -r` of the odds
#             data set, and `oddstables` (the odds tables);
#   race day (the Sunday-morning root): `II,IV` (real-time odds and their
#             tables), `III` (real-time results), and `scratch` (the scratch
#             processing) side by side with `2`.
# Each job runs RUNS times on a fresh copy of a folder prepared with steps 1
# and 2, pinned to one core (BENCH_CORE, default 0); the median wall time,
# the peak memory and the time per race are reported. The wall time leaves
# out the time a run waited for its core while another process held it
# (the kernel's run delay), whose median is printed apart; the processor
# time, the peak memory and the waiting come from the kernel
# (konshu-bench-rusage). The targets per race and odds / cp are decided on
# processor time (user + system), on the lowest of each job's runs: a busy
# machine only ever adds to it, so the lowest is the run it disturbed least
# (the wall figures are printed beside them). Step 2 and the scratch processing run in turn in
# each of RUNS rounds (which goes first alternates), and the target
# "scratch at most 1.5 times step 2" is decided on the median of the
# per-round ratios scratch / step 2 of their processor times, printed with
# their spread, beside the peak memory of each. With BENCH_SCALE2=1 (the default) the tables and the
# scratch processing are timed again on a week twice as large.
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

# run_once SCALE ROOT STEPS: runs the steps once on a fresh copy; sets WALL (less
# the waiting for the core), WAIT (that waiting), CPU and KB.
run_once() {
  local scale=$1 root=$2 steps=$3
  local dir=$WORK/scale$scale
  rm -rf "$WORK/app"
  cp -r "$dir/prepared-$root" "$WORK/app"
  sync
  "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$WORK/app" --source "$dir/sample/replay-$root" \
    --steps "$steps" >"$WORK/run.log" ||
    { echo "odds.sh: konshu failed on $steps" >&2; cat "$WORK/run.log" >&2; exit 1; }
  timed "$WORK/usage.txt"
}

# timed FILE: WALL, WAIT, CPU and KB of the run konshu-bench-rusage reported in FILE.
timed() {
  WALL=$(wall_less_waiting "$1") WAIT=$(value run_delay "$1") CPU=$(value cpu "$1") KB=$(value peak_kb "$1")
  WAIT=${WAIT:-0}
}

# job SCALE ROOT STEPS: runs the steps RUNS times on fresh copies; sets MEDIAN
# (wall less waiting), LOW (the lowest processor time) and PEAK.
job() {
  local times=() waits=() peaks=() cpus=()
  for i in $(seq 1 "$RUNS"); do
    run_once "$@"
    times+=("$WALL")
    waits+=("$WAIT")
    peaks+=("$KB")
    cpus+=("$CPU")
  done
  MEDIAN=$(printf '%s\n' "${times[@]}" | median)
  LOW=$(printf '%s\n' "${cpus[@]}" | sort -g | head -1)
  PEAK=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
  printf '  %-12s scale %s: median %s s, processor lowest %s s (median %s s), peak %s KB   (runs: %s; waiting for the core left out, median %s s)\n' \
    "$3" "$1" "$MEDIAN" "$LOW" "$(printf '%s\n' "${cpus[@]}" | median)" "$PEAK" "${times[*]}" \
    "$(printf '%s\n' "${waits[@]}" | median)"
}

# per_race NAME RACES LIMIT: the job just timed beyond the start-up per race,
# in processor time (lowest runs) and wall time (medians), and the verdict
# "under LIMIT ms" on the processor time.
per_race() {
  local cpu wall
  cpu=$(per_race_ms "$(awk -v a="$LOW" -v b="$BASE_LOW" 'BEGIN{print a-b}')" "$2")
  wall=$(per_race_ms "$(awk -v a="$MEDIAN" -v b="$BASE" 'BEGIN{print a-b}')" "$2")
  printf '  %s: %s ms of processor time per race beyond the start-up (%s s), wall less waiting %s ms (start-up %s s)\n' \
    "$1" "$cpu" "$BASE_LOW" "$wall" "$BASE"
  awk -v v="$cpu" -v l="$3" -v n="$1" 'BEGIN { printf "  target: %s, under %s ms per race (processor time): %s\n", n, l, (v != "-" && v < l ? "met" : "NOT met") }'
}

# scratch_rounds SCALE: step 2 and the scratch processing side by side in
# each round on the Sunday-morning folder; prints their processor times, the
# per-round ratios scratch / step 2 and what holds.
scratch_rounds() {
  local scale=$1 two=() scratch=() ratios=() walls2=() wallsS=() peaks2=() peaksS=() order c2 cs
  for i in $(seq 1 "$RUNS"); do
    if ((i % 2)); then order=(2 scratch); else order=(scratch 2); fi
    for steps in "${order[@]}"; do
      run_once "$scale" sunday "$steps"
      if [ "$steps" = 2 ]; then
        c2=$CPU two+=("$CPU") walls2+=("$WALL") peaks2+=("$KB")
      else
        cs=$CPU scratch+=("$CPU") wallsS+=("$WALL") peaksS+=("$KB")
      fi
    done
    ratios+=("$(awk -v a="$cs" -v b="$c2" 'BEGIN { print (b > 0 ? a / b : 0) }')")
  done
  echo "  step 2 processor (s):    $(printf '%s\n' "${two[@]}" | spread), wall less waiting median $(printf '%s\n' "${walls2[@]}" | median) s, peak $(printf '%s\n' "${peaks2[@]}" | sort -g | tail -1) KB"
  echo "  scratch processor (s):   $(printf '%s\n' "${scratch[@]}" | spread), wall less waiting median $(printf '%s\n' "${wallsS[@]}" | median) s, peak $(printf '%s\n' "${peaksS[@]}" | sort -g | tail -1) KB"
  echo "  scratch / step 2, processor time per round: $(printf '%s\n' "${ratios[@]}" | spread)"
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v m="$(printf '%s\n' "${ratios[@]}" | median)" '
    { v[NR] = $1; if ($1 <= 1.5) k++ }
    END { printf "  target: scratch at most 1.5 times step 2 (median of the per-round ratios at most 1.5): %s: ", (m <= 1.5 ? "met" : "NOT met")
          printf "the scratch processing takes %.2f times the processor time of step 2 (median; from %.2f to %.2f), ", m, v[1], v[NR]
          printf "at most 1.5 times in %d of %d rounds\n", k, NR }'
}

# The start-up cost every run carries: the load step (which removes the
# real-time files) and IV, which then finds no real-time odds to read.
baseline() { job "$1" "$2" IV >/dev/null; BASE=$MEDIAN BASE_LOW=$LOW; }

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
    ODDS=$MEDIAN ODDS_LOW=$LOW
    cp_times=() cp_cpus=()
    for i in $(seq 1 "$RUNS"); do
      rm -rf "$WORK/copy"
      sync
      "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" cp -r "$dir/sample/replay-monday/TOKURACETCOVRCOV" "$WORK/copy"
      timed "$WORK/usage.txt"
      cp_times+=("$WALL")
      cp_cpus+=("$CPU")
    done
    COPY=$(printf '%s\n' "${cp_times[@]}" | median)
    COPY_LOW=$(printf '%s\n' "${cp_cpus[@]}" | sort -g | head -1)
    echo "  cp -r TOKURACETCOVRCOV: median $COPY s, processor lowest $COPY_LOW s   (runs: ${cp_times[*]})"
    awk -v a="$ODDS" -v c="$BASE" -v b="$COPY" 'BEGIN { if (b > 0) printf "  ratio odds / cp, wall less waiting: %.1f, beyond the start-up (%s s): %.1f\n", a / b, c, (a - c) / b }'
    awk -v a="$ODDS_LOW" -v c="$BASE_LOW" -v b="$COPY_LOW" 'BEGIN {
      r = b > 0 ? (a - c) / b : -1
      printf "  ratio odds / cp, processor time: %.1f, beyond the start-up (%s s): %.1f\n", (b > 0 ? a / b : 0), c, r
      printf "  target: odds beyond the start-up at most 3 times cp (processor time): %s\n", (r >= 0 && r <= 3 ? "met" : "NOT met") }'
  fi
  # The tables read this week's odds files: prepared by one run of `odds`.
  "$KONSHU" run --folder "$dir/prepared-monday" --source "$dir/sample/replay-monday" --steps odds >/dev/null
  job "$scale" monday oddstables
  per_race "odds tables" "$races" 2

  echo "race day:"
  baseline "$scale" sunday
  if [ "$scale" = 1 ]; then
    job 1 sunday II,IV
    fetched=$(fetched_races)
    per_race "II,IV per race fetched ($fetched)" "$fetched" 5
    job 1 sunday III
    fetched=$(fetched_races)
    per_race "III per race fetched ($fetched)" "$fetched" 5
  fi
  scratch_rounds "$scale"
done
