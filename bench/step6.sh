#!/usr/bin/env bash
# Times step 6 (the prediction run) on the sample week, Friday and Monday.
#
# Builds konshu in Release into its own build folder, makes the sample week at
# scale 1 and scale 2, runs steps 1, 2, 4 and 5 once on the Friday root and,
# in a copy of the fresh application folder, on the Monday root, then times
# step 6 alone several times, each time on a fresh copy of the prepared
# application folder, as a whole process pinned to one core. Reports the
# median wall time, the peak memory, the time per horse of the race files and
# the ratio scale 2 / scale 1.
#
# Usage: bench/step6.sh [RUNS]        (default 5 timed runs per root and scale)
# Environment: BENCH_BUILD_DIR (default build-bench-step6), BENCH_WORK (default
# a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-step6}

. bench/common.sh
bench_timer
bench_build
bench_programs
bench_work_dir

# Horse records in the race files of an application folder.
horses() { find "$1/RACE" -name '*.dat' -printf '%s\n' | awk '{n += $1 / 24022} END {print n + 0}'; }

declare -A MEDIAN HORSES
for scale in 1 2; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  cp -a "$dir/app" "$dir/app-monday"
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-friday" --steps 1,2,4,5 >"$dir/prepare-friday.log"
  "$KONSHU" run --folder "$dir/app-monday" --source "$dir/replay-monday" --steps 1,2,4,5 >"$dir/prepare-monday.log"
  for root in friday monday; do
    prepared=$dir/app
    [ "$root" = monday ] && prepared=$dir/app-monday
    times=()
    peak=0
    for run in $(seq 1 "$RUNS"); do
      copy=$WORK/run-$scale-$root-$run
      rm -rf "$copy"
      cp -a "$prepared" "$copy"
      start=$(now)
      "$TIME" -v -o "$WORK/time.txt" "${PIN[@]}" "$KONSHU" run --folder "$copy" --steps 6 >"$WORK/step6.log"
      end=$(now)
      grep -q '^Text5: 予想･結果終了$' "$WORK/step6.log" ||
        { echo "scale $scale $root run $run: step 6 did not end cleanly:" >&2; grep '^Text5: 予想･結果終' "$WORK/step6.log" >&2; }
      times+=("$(seconds "$start" "$end")")
      kb=$(peak_kb "$WORK/time.txt")
      [ "$kb" -gt "$peak" ] && peak=$kb
      n=$(horses "$copy")
      rm -rf "$copy"
    done
    key=$scale-$root
    MEDIAN[$key]=$(printf '%s\n' "${times[@]}" | median)
    HORSES[$key]=$n
    races=$(sed -n 's/^summary: races listed: \([0-9]*\).*/\1/p' "$WORK/step6.log")
    printf 'scale %s, %s: %s races, %s horses\n' "$scale" "$root" "$races" "$n"
    printf '  step 6: median %.3f s over %d runs (%s), peak memory %d MiB' \
      "${MEDIAN[$key]}" "$RUNS" "$(printf '%s ' "${times[@]}")" "$((peak / 1024))"
    awk -v t="${MEDIAN[$key]}" -v n="$n" 'BEGIN {if (n > 0) printf ", %.1f us per horse\n", t * 1e6 / n; else print ""}'
  done
done

for root in friday monday; do
  awk -v r="$root" -v t1="${MEDIAN[1-$root]}" -v t2="${MEDIAN[2-$root]}" -v n1="${HORSES[1-$root]}" -v n2="${HORSES[2-$root]}" 'BEGIN {
    printf "%s: scale 2 / scale 1: time %.2f, horses %.2f\n", r, (t1 > 0 ? t2 / t1 : 0), (n1 > 0 ? n2 / n1 : 0)
  }'
done
awk -v f="${MEDIAN[1-friday]}" -v m="${MEDIAN[1-monday]}" 'BEGIN {
  printf "target: under 0.5 s for the sample week on one core: %s\n", (f < 0.5 && m < 0.5 ? "met" : "NOT met")
}'
