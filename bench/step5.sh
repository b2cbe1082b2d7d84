#!/usr/bin/env bash
# Times step 5 (the extended-structure calculation) on the sample week.
#
# Builds konshu in Release into its own build folder, makes the sample week at
# scale 1 and scale 2, runs steps 1, 2 and 4 once on each, then times step 5
# alone several times, each time on a fresh copy of the prepared application
# folder, as a whole process pinned to one core (BENCH_CORE, default 0).
# Reports the median wall time (from the clock, less the time the run waited
# for its core while another process held it, printed apart) and processor
# time (user + system), the peak memory, the time per run computed and the
# ratio scale 2 / scale 1; all but the clock from the kernel
# (konshu-bench-rusage). The target is decided on the lowest processor time
# of the runs: a busy machine only ever adds to it, so the lowest is the run
# it disturbed least.
#
# Usage: bench/step5.sh [RUNS]        (default 5 timed runs per scale)
# Environment: BENCH_BUILD_DIR (default build-bench-step5), BENCH_NO_BUILD=1 (use the
# build folder as it is), BENCH_CORE, BENCH_WORK (default a temporary folder,
# removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-step5}

. bench/common.sh
bench_timer
if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build
fi
bench_programs
bench_work_dir

declare -A MEDIAN CPU LOW PEAK COMPUTED
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-friday" --steps 1,2,4 >"$dir/prepare.log"
  times=()
  waits=()
  cpus=()
  peak=0
  computed=""
  for run in $(seq 1 "$RUNS"); do
    copy=$WORK/run-$scale-$run
    rm -rf "$copy"
    cp -a "$dir/app" "$copy"
    sync  # the copy's write-back is not to fall into the timed run
    "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$copy" --steps 5 >"$WORK/step5.log"
    grep -q '^Text3: 計算終了$' "$WORK/step5.log" || { echo "scale $scale run $run: step 5 did not end cleanly:" >&2; grep '^Text3' "$WORK/step5.log" >&2; }
    times+=("$(wall_less_waiting "$WORK/usage.txt")")
    waits+=("$(value run_delay "$WORK/usage.txt")")
    cpus+=("$(value cpu "$WORK/usage.txt")")
    kb=$(value peak_kb "$WORK/usage.txt")
    [ "$kb" -gt "$peak" ] && peak=$kb
    computed=$(sed -n 's/^summary: horses: .*runs computed: \([0-9]*\).*/\1/p' "$WORK/step5.log")
    rm -rf "$copy"
  done
  MEDIAN[$scale]=$(printf '%s\n' "${times[@]}" | median)
  CPU[$scale]=$(printf '%s\n' "${cpus[@]}" | median)
  LOW[$scale]=$(printf '%s\n' "${cpus[@]}" | lowest_of)
  PEAK[$scale]=$peak
  COMPUTED[$scale]=${computed:-0}
  summary=$(grep '^summary: horses' "$WORK/step5.log" | sed 's/^summary: //')
  printf 'scale %s: %s\n' "$scale" "$summary"
  printf '  step 5: wall median %.3f s over %d runs (%s; waiting for the core left out, median %.3f s), processor median %.3f s, lowest %.3f s, peak memory %d MiB' \
    "${MEDIAN[$scale]}" "$RUNS" "${times[*]}" "$(printf '%s\n' "${waits[@]}" | median)" "${CPU[$scale]}" "${LOW[$scale]}" "$((peak / 1024))"
  if [ "${COMPUTED[$scale]}" -gt 0 ]; then
    awk -v t="${MEDIAN[$scale]}" -v n="${COMPUTED[$scale]}" 'BEGIN {printf ", %.1f us per run computed\n", t * 1e6 / n}'
  else
    echo
  fi
done

awk -v t1="${MEDIAN[1]}" -v t2="${MEDIAN[2]}" -v n1="${COMPUTED[1]}" -v n2="${COMPUTED[2]}" 'BEGIN {
  printf "scale 2 / scale 1: time %.2f, runs computed %.2f\n", (t1 > 0 ? t2 / t1 : 0), (n1 > 0 ? n2 / n1 : 0)
}'
echo "target: under 2 s for the sample week on one core (processor time, lowest of the runs): $(under "${LOW[1]}" 2) (${LOW[1]} s; wall less waiting, median ${MEDIAN[1]} s)"
