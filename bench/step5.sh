#!/usr/bin/env bash
# Times step 5 (the extended-structure calculation) on the sample week, next
# to its floor.
#
# Builds konshu in Release into its own build folder, makes the sample week at
# scale 1 and scale 2 and runs steps 1, 2 and 4 once on each. The floor of a
# prepared folder is the least file work step 5 could do there: every file
# the step reads, read once and whole (a file it reads twice counts once), and
# every file it leaves, written at the size it leaves it, in the same folders.
# One run of step 5 traced with strace names the files (bench/floor_io.cpp
# lists them); their sizes come from the folder before and after that run.
#
# Then RUNS rounds, each timing, for every scale in turn, step 5 and its
# floor (and, with BENCH_BEFORE, the other konshu named there: before and
# after in tight pairs), each on a fresh copy of the prepared application
# folder, as a whole process pinned to one core (BENCH_CORE, default 0).
# Reports the median wall time (from the clock, less the time the run waited
# for its core while another process held it, printed apart) and processor
# time (user + system), the peak memory, the time per run computed, the
# ratio scale 2 / scale 1 and step 5 / floor; all but the clock from the
# kernel (konshu-bench-rusage). The targets are decided on the lowest
# processor time of the rounds: a busy machine only ever adds to it, so the
# lowest is the round it disturbed least; the per-round ratios are printed
# beside them with their spread.
#
# Usage: bench/step5.sh [RUNS]        (default 5 rounds)
# Environment: BENCH_BUILD_DIR (default build-bench-step5), BENCH_NO_BUILD=1 (use the
# build folder as it is), BENCH_BEFORE (another konshu, timed in the same
# rounds), BENCH_CORE, BENCH_WORK (default a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-step5}
BEFORE=${BENCH_BEFORE:-}
SCALES="1 2"

. bench/common.sh
bench_timer
if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build konshu-bench-floor-io
fi
bench_programs
bench_work_dir
FLOOR=$(pwd)/$BUILD_DIR/konshu-bench-floor-io
HAVE_STRACE=1
command -v strace >/dev/null || { HAVE_STRACE=0; echo "step5.sh: strace is not installed: no floor" >&2; }
[ -z "$BEFORE" ] || [ -x "$BEFORE" ] || { echo "step5.sh: BENCH_BEFORE is no program: $BEFORE" >&2; exit 2; }

# The floor's list from the list of opens of a traced run (LIST) on a copy
# (AFTER) of the prepared folder (PREPARED): each file read, once, at its
# size before the run; each file left, once, at its size after it. An open
# that read nothing, and a file the run removed, are left out.
floor_list() {
  local list=$1 prepared=$2 after=$3 kind bytes path
  declare -A seen=()
  while read -r kind bytes path; do
    [ -z "${seen[$kind$path]:-}" ] || continue
    seen[$kind$path]=1
    if [ "$kind" = R ] && [ "$bytes" -gt 0 ] && [ -f "$prepared/$path" ]; then
      echo "R $(stat -c %s "$prepared/$path") $path"
    elif [ "$kind" = W ] && [ -f "$after/$path" ]; then
      echo "W $(stat -c %s "$after/$path") $path"
    fi
  done <"$list"
}

# A timed run of PROGRAM's step 5 on a fresh copy of scale SCALE's folder;
# the processor time and wall time (less waiting) are added to CPUS[KEY] and
# WALLS[KEY], the peak memory to PEAKS[KEY].
declare -A CPUS WALLS WAITS PEAKS COMPUTED
fresh() { rm -rf "$WORK/run"; cp -a "$WORK/scale$1/app" "$WORK/run"; sync; }  # the copy's write-back is not to fall into the timed run
timed_step5() {
  local program=$1 scale=$2 key=$3
  fresh "$scale"
  "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$program" run --folder "$WORK/run" --steps 5 >"$WORK/step5.log"
  grep -q '^Text3: 計算終了$' "$WORK/step5.log" || { echo "scale $scale $key: step 5 did not end cleanly:" >&2; grep '^Text3' "$WORK/step5.log" >&2; }
  CPUS[$key]+="$(value cpu "$WORK/usage.txt") "
  WALLS[$key]+="$(wall_less_waiting "$WORK/usage.txt") "
  WAITS[$key]+="$(value run_delay "$WORK/usage.txt") "
  PEAKS[$key]+="$(value peak_kb "$WORK/usage.txt") "
  COMPUTED[$scale]=$(sed -n 's/^summary: horses: .*runs computed: \([0-9]*\).*/\1/p' "$WORK/step5.log")
  SUMMARY[$scale]=$(grep '^summary: horses' "$WORK/step5.log" | sed 's/^summary: //')
}
declare -A SUMMARY

for scale in $SCALES; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-friday" --steps 1,2,4 >"$dir/prepare.log"
  if [ "$HAVE_STRACE" = 1 ]; then
    fresh "$scale"
    strace -qq -xx -s 0 -o "$WORK/trace.txt" \
      -e trace=openat,read,pread64,readv,preadv,write,pwrite64,writev,pwritev,mmap,close,rename,renameat,renameat2 \
      "$KONSHU" run --folder "$WORK/run" --steps 5 >"$WORK/step5.log"
    "$FLOOR" --list "$WORK/trace.txt" "$WORK/run" >"$dir/opens.list"
    floor_list "$dir/opens.list" "$dir/app" "$WORK/run" >"$dir/floor.list"
    rm -f "$WORK/trace.txt"
  fi
done

for run in $(seq 1 "$RUNS"); do
  for scale in $SCALES; do
    timed_step5 "$KONSHU" "$scale" "$scale"
    [ -z "$BEFORE" ] || timed_step5 "$BEFORE" "$scale" "before-$scale"
    if [ "$HAVE_STRACE" = 1 ]; then
      fresh "$scale"
      "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$FLOOR" "$WORK/scale$scale/floor.list" "$WORK/run" ||
        echo "step5.sh: the floor program failed" >&2
      CPUS[floor-$scale]+="$(value cpu "$WORK/usage.txt") "
    fi
  done
done
rm -rf "$WORK/run"

each() { printf '%s\n' $1; }
medianof() { each "$1" | median; }
lowest() { each "$1" | lowest_of; }
highest() { each "$1" | sort -g | tail -1; }
# The per-round quotients of two lists of per-round values, one a line.
quotients() { paste <(each "$1") <(each "$2") | awk '{print ($2 > 0 ? $1 / $2 : 0)}'; }
# The quotient of the lowest values of two lists.
lowest_ratio() { quotient "$(lowest "$1")" "$(lowest "$2")"; }

report() {
  local key=$1 scale=$2 label=$3
  printf '  %s: wall median %.3f s over %d runs (%s; waiting for the core left out, median %.3f s), processor median %.3f s, lowest %.3f s, peak memory %d MiB' \
    "$label" "$(medianof "${WALLS[$key]}")" "$RUNS" "${WALLS[$key]% }" "$(medianof "${WAITS[$key]}")" \
    "$(medianof "${CPUS[$key]}")" "$(lowest "${CPUS[$key]}")" "$(($(highest "${PEAKS[$key]}") / 1024))"
  if [ "${COMPUTED[$scale]:-0}" -gt 0 ]; then
    awk -v t="$(medianof "${WALLS[$key]}")" -v n="${COMPUTED[$scale]}" 'BEGIN {printf ", %.1f us per run computed\n", t * 1e6 / n}'
  else
    echo
  fi
}
for scale in $SCALES; do
  printf 'scale %s: %s\n' "$scale" "${SUMMARY[$scale]}"
  report "$scale" "$scale" "step 5"
  [ -z "$BEFORE" ] || report "before-$scale" "$scale" "before"
  if [ "$HAVE_STRACE" = 1 ]; then
    printf '  floor: processor median %.3f s, lowest %.3f s; ' "$(medianof "${CPUS[floor-$scale]}")" "$(lowest "${CPUS[floor-$scale]}")"
    awk '$1 == "R" {r++; rb += $2} $1 == "W" {w++; wb += $2}
      END {printf "reads %.1f MB in %d files, writes %.1f MB in %d files\n", rb / 1e6, r, wb / 1e6, w}' "$WORK/scale$scale/floor.list"
    echo "  step 5 / floor (processor): $(lowest_ratio "${CPUS[$scale]}" "${CPUS[floor-$scale]}") of the lowest rounds; per round $(quotients "${CPUS[$scale]}" "${CPUS[floor-$scale]}" | spread)"
    [ -z "$BEFORE" ] || echo "  before / floor (processor): $(lowest_ratio "${CPUS[before-$scale]}" "${CPUS[floor-$scale]}") of the lowest rounds; per round $(quotients "${CPUS[before-$scale]}" "${CPUS[floor-$scale]}" | spread)"
  fi
  [ -z "$BEFORE" ] || echo "  step 5 / before (processor): $(lowest_ratio "${CPUS[$scale]}" "${CPUS[before-$scale]}") of the lowest rounds; per round $(quotients "${CPUS[$scale]}" "${CPUS[before-$scale]}" | spread)"
done

awk -v t1="$(medianof "${WALLS[1]}")" -v t2="$(medianof "${WALLS[2]}")" -v n1="${COMPUTED[1]:-0}" -v n2="${COMPUTED[2]:-0}" 'BEGIN {
  printf "scale 2 / scale 1: time %.2f, runs computed %.2f\n", (t1 > 0 ? t2 / t1 : 0), (n1 > 0 ? n2 / n1 : 0)
}'
LOW1=$(lowest "${CPUS[1]}")
echo "target: under 2 s for the sample week on one core (processor time, lowest of the runs): $(under "$LOW1" 2) ($LOW1 s; wall less waiting, median $(medianof "${WALLS[1]}") s)"
if [ "$HAVE_STRACE" = 1 ]; then
  RATIO=$(lowest_ratio "${CPUS[1]}" "${CPUS[floor-1]}")
  echo "target: step 5 at most 4 x its floor at scale 1 (processor time, lowest rounds): $(at_most "$RATIO" 4) ($RATIO)"
fi
