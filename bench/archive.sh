#!/usr/bin/env bash
# Times the two archive jobs, `past` (venue-day scan and external index
# rebuild) and `hits` (the big-payout hit list), as whole processes pinned to
# one core (BENCH_CORE, default 0): on an empty archive, on the main job's
# 18 venue-days (two archive weekends and Monday) and on 36 (five archive
# weekends and Monday).
#
# Builds konshu in Release into its own build folder, makes the sample week
# with five archive weekends, runs steps 1, 2, 4, 5, 6 on the roots that each
# archive needs, then times each job several times. The processor time (user
# + system), the peak memory and the time a run waited for its core while
# another process held it come from the kernel (konshu-bench-rusage), the
# wall time from the clock, less that waiting. Reports the median
# wall and processor time, the peak memory and the time above the empty run
# for 18 and 36 venue-days; the targets are decided on the lowest processor
# time of the runs: a busy machine only ever adds to it, so the lowest is the
# run it disturbed least.
#
# Usage: bench/archive.sh [RUNS]        (default 7 timed runs per job and archive)
# Environment: BENCH_BUILD_DIR (default build-bench-archive), BENCH_CORE,
# BENCH_WORK (default a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-archive}

. bench/common.sh
if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build
fi
bench_timer
bench_programs
bench_work_dir

dir=$WORK/sample
rm -rf "$dir"
"$SAMPLE" --out "$dir" --archive-weeks 5 >/dev/null
week() { "$KONSHU" run --folder "$1" --source "$2" --steps 1,2,4,5,6 >>"$WORK/prepare.log"; }
cp -a "$dir/app" "$WORK/empty"
cp -a "$dir/app" "$WORK/18"
roots=$(ls -d "$dir"/replay-archive-* | sort)
for root in $(echo "$roots" | tail -n 2); do week "$WORK/18" "$root"; done
week "$WORK/18" "$dir/replay-monday"
cp -a "$WORK/18" "$WORK/36"
for root in $(echo "$roots" | head -n 3); do week "$WORK/36" "$root"; done
sync  # the write-back of the copies and the prepared weeks is not to fall into the timed runs

declare -A MEDIAN CPU LOW
for archive in empty 18 36; do
  days=$( (find "$WORK/$archive/TEKICHU" -name '*tekichu.txt' 2>/dev/null || true) | wc -l)
  for job in past hits; do
    times=()
    waits=()
    cpus=()
    peak=0
    for run in $(seq 1 "$RUNS"); do
      sync  # nor that of the run before
      "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$WORK/$archive" --steps "$job" >"$WORK/$job.log"
      times+=("$(wall_less_waiting "$WORK/usage.txt")")
      waits+=("$(value run_delay "$WORK/usage.txt")")
      cpus+=("$(value cpu "$WORK/usage.txt")")
      kb=$(value peak_kb "$WORK/usage.txt")
      [ "$kb" -gt "$peak" ] && peak=$kb
    done
    MEDIAN[$archive-$job]=$(printf '%s\n' "${times[@]}" | median)
    CPU[$archive-$job]=$(printf '%s\n' "${cpus[@]}" | median)
    LOW[$archive-$job]=$(printf '%s\n' "${cpus[@]}" | lowest_of)
    printf '%s, %s venue-days: %s wall median %.4f s over %d runs (%s; waiting for the core left out, median %.4f s), processor median %.4f s, lowest %.4f s (%s), peak memory %d MiB\n' \
      "$archive" "$days" "$job" "${MEDIAN[$archive-$job]}" "$RUNS" "${times[*]}" "$(printf '%s\n' "${waits[@]}" | median)" \
      "${CPU[$archive-$job]}" "${LOW[$archive-$job]}" "${cpus[*]}" "$((peak / 1024))"
    grep '^summary: ' "$WORK/$job.log" | head -n 3 | sed 's/^/    /'
  done
done

for job in past hits; do
  for kind in wall processor; do
    if [ "$kind" = wall ]; then e=${MEDIAN[empty-$job]} a=${MEDIAN[18-$job]} b=${MEDIAN[36-$job]}
    else e=${CPU[empty-$job]} a=${CPU[18-$job]} b=${CPU[36-$job]}; fi
    awk -v j="$job" -v k="$kind" -v e="$e" -v a="$a" -v b="$b" 'BEGIN {
      printf "%s (%s time): above the empty run %.1f ms for 18 venue-days, %.1f ms for 36 (ratio %.2f)\n", j, k,
        (a - e) * 1e3, (b - e) * 1e3, (a > e ? (b - e) / (a - e) : 0)
    }'
  done
done
for job in past hits; do
  echo "target: $job on an empty archive under 0.05 s (processor time, lowest of the runs): $(under "${LOW[empty-$job]}" 0.05) (${LOW[empty-$job]} s; wall less waiting, median ${MEDIAN[empty-$job]} s)"
  echo "target: $job on 18 venue-days under 0.3 s (processor time, lowest of the runs): $(under "${LOW[18-$job]}" 0.3) (${LOW[18-$job]} s; wall less waiting, median ${MEDIAN[18-$job]} s)"
done
