#!/usr/bin/env bash
# Times steps 1 and 2 (fetching the week's data and the structure
# processing) on the sample week next to their floor, and step 2 alone.
#
# Builds konshu, konshu-sample and the floor program in Release into their
# own build folder (or uses BENCH_BUILD_DIR as it is when BENCH_NO_BUILD=1)
# and makes the sample week with a fixed seed. The day names the replay root
# and the folder the steps start from: friday and monday start from the
# sample's fresh application folder; sunday is Sunday morning, the Friday
# run's folder (steps 1 and 2 on the Friday root), which already holds the
# week files and every horse file that step 2 replaces.
#
# The floor is what steps 1 and 2 read and write there: one run traced with
# strace lists every file under the folders of the run that the steps
# opened, with the bytes they read from it (read calls and mappings) and
# wrote to it, and bench/floor_io.cpp reads and writes the same bytes of the
# same files and nothing else.
#
# Then RUNS rounds, each on fresh copies of the starting folder and pinned
# to one core (BENCH_CORE, default 0): steps 1 and 2, their floor, and step
# 2 alone (from a folder where step 1 has run). Processor time (user +
# system), peak memory and the time a run waited for its core while another
# process held it (the kernel's run delay) come from the kernel, the wall
# time from the clock (all from konshu-bench-rusage). On a busy machine the
# waiting can be most of the wall time: it is reported apart, and the wall
# time the targets judge is the clock's less the waiting. Reports per round
# the ratios steps 1,2 / floor (processor time) and wall less waiting /
# processor of step 2, and decides the targets from their medians, with
# their spread:
#   steps 1,2 / floor at most 4;
#   step 2 wall time less its waiting within 1.5 times its processor time
#   (Sunday morning).
#
# Usage: bench/steps12.sh [RUNS] [friday|monday|sunday]   (default 9 rounds, monday)
# Environment: BENCH_BUILD_DIR (default build-bench-steps12), BENCH_SCALE
# (default 1; 2 makes the week twice as large), BENCH_SEED (default
# 20261212), BENCH_CORE, BENCH_WORK (default a temporary folder, removed at
# the end).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
RUNS=${1:-9}
DAY=${2:-monday}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-steps12}
SCALE=${BENCH_SCALE:-1}
SEED=${BENCH_SEED:-20261212}
case "$DAY" in friday|monday|sunday) ;; *) echo "steps12.sh: the day is friday, monday or sunday" >&2; exit 2 ;; esac
command -v strace >/dev/null || { echo "steps12.sh: strace is needed for the floor" >&2; exit 2; }

if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build konshu-bench-floor-io
fi
bench_programs
bench_timer
FLOOR=$(pwd)/$BUILD_DIR/konshu-bench-floor-io
bench_work_dir

# Everything the steps touch lies under $WORK/week: the replay root and the
# application folder the steps run on (week/run, a fresh copy each time).
"$SAMPLE" --out "$WORK/week" --seed "$SEED" --scale "$SCALE" >/dev/null
ROOT=$WORK/week/replay-$DAY
START=$WORK/start
if [ "$DAY" = sunday ]; then
  cp -a "$WORK/week/app" "$START"
  "$KONSHU" run --folder "$START" --source "$WORK/week/replay-friday" --steps 1,2 >"$WORK/prepare.log"
else
  cp -a "$WORK/week/app" "$START"
fi
# Step 2 alone starts where step 1 has run.
cp -a "$START" "$WORK/start2"
"$KONSHU" run --folder "$WORK/start2" --source "$ROOT" --steps 1 >>"$WORK/prepare.log"
RUN=$WORK/week/run
fresh() { rm -rf "$RUN"; cp -a "$1" "$RUN"; sync; }  # the copy's writeback is not to fall into the timed run

fresh "$START"
strace -qq -xx -s 0 -o "$WORK/trace.txt" \
  -e trace=openat,read,pread64,readv,preadv,write,pwrite64,writev,pwritev,mmap,close,rename,renameat,renameat2 \
  "$KONSHU" run --folder "$RUN" --source "$ROOT" --steps 1,2 >"$WORK/run.log" ||
  { echo "steps12.sh: konshu failed" >&2; cat "$WORK/run.log" >&2; exit 1; }
"$FLOOR" --list "$WORK/trace.txt" "$WORK/week" >"$WORK/floor.list"
rm -f "$WORK/trace.txt"
HORSES=$(find "$RUN/UMAGOTOTHISWEEKN" -type f | wc -l)

ok() { grep -q '^Text4: 構造体処理終了 ' "$WORK/run.log" || { echo "steps12.sh: $1 did not end cleanly:" >&2; cat "$WORK/run.log" >&2; exit 1; }; }
STEPS_CPU=() STEPS_WALL=() STEPS_WAIT=() STEPS_OWN=() STEPS_PEAK=() FLOOR_CPU=() FLOOR_WALL=()
TWO_CPU=() TWO_WALL=() TWO_WAIT=() TWO_OWN=() TWO_PEAK=()
# The run delay of the last timed run in seconds; 0 where the kernel does not give it.
waited() { local w; w=$(value run_delay "$WORK/usage.txt"); echo "${w:-0}"; }
for i in $(seq 1 "$RUNS"); do
  fresh "$START"
  "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$RUN" --source "$ROOT" --steps 1,2 >"$WORK/run.log" || true
  ok "steps 1,2"
  STEPS_WALL+=("$(value wall "$WORK/usage.txt")") STEPS_CPU+=("$(value cpu "$WORK/usage.txt")") STEPS_PEAK+=("$(value peak_kb "$WORK/usage.txt")")
  STEPS_WAIT+=("$(waited)") STEPS_OWN+=("$(wall_less_waiting "$WORK/usage.txt")")

  fresh "$START"
  "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$FLOOR" "$WORK/floor.list" "$WORK/week" ||
    { echo "steps12.sh: the floor program failed" >&2; exit 1; }
  FLOOR_WALL+=("$(value wall "$WORK/usage.txt")") FLOOR_CPU+=("$(value cpu "$WORK/usage.txt")")

  fresh "$WORK/start2"
  "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$RUN" --steps 2 >"$WORK/run.log" || true
  ok "step 2"
  TWO_WALL+=("$(value wall "$WORK/usage.txt")") TWO_CPU+=("$(value cpu "$WORK/usage.txt")") TWO_PEAK+=("$(value peak_kb "$WORK/usage.txt")")
  TWO_WAIT+=("$(waited)") TWO_OWN+=("$(wall_less_waiting "$WORK/usage.txt")")
done
rm -rf "$RUN"

# Per-round ratios, one a line.
ratios() { local -n a=$1 b=$2; for i in "${!a[@]}"; do awk -v x="${a[$i]}" -v y="${b[$i]}" 'BEGIN {print (y > 0 ? x / y : 0)}'; done; }
each() { printf '%s\n' "$@"; }
echo "sample week: seed $SEED, scale $SCALE, $DAY, $RUNS rounds on core ${BENCH_CORE:-0}; $HORSES horse files"
awk '$1 == "R" {r++; rb += $2} $1 == "W" {w++; wb += $2}
  END {printf "floor: %d opens read %.1f MB, %d opens write %.1f MB (the bytes the steps read and wrote)\n", r, rb / 1e6, w, wb / 1e6}' \
  "$WORK/floor.list"
echo "steps 1,2 processor (s):   $(each "${STEPS_CPU[@]}" | spread)"
echo "steps 1,2 wall (s):        $(each "${STEPS_WALL[@]}" | spread)"
echo "  waiting for the core (s): $(each "${STEPS_WAIT[@]}" | spread)"
echo "  wall less waiting (s):    $(each "${STEPS_OWN[@]}" | spread)"
echo "steps 1,2 peak memory:     $(each "${STEPS_PEAK[@]}" | sort -g | tail -1) KB"
echo "floor processor (s):       $(each "${FLOOR_CPU[@]}" | spread)"
echo "floor wall (s):            $(each "${FLOOR_WALL[@]}" | spread)"
echo "step 2 processor (s):      $(each "${TWO_CPU[@]}" | spread)"
echo "step 2 wall (s):           $(each "${TWO_WALL[@]}" | spread)"
echo "  waiting for the core (s): $(each "${TWO_WAIT[@]}" | spread)"
echo "  wall less waiting (s):    $(each "${TWO_OWN[@]}" | spread)"
echo "step 2 peak memory:        $(each "${TWO_PEAK[@]}" | sort -g | tail -1) KB"
FLOOR_RATIO=$(ratios STEPS_CPU FLOOR_CPU | spread)
WALL_RATIO=$(ratios TWO_OWN TWO_CPU | spread)
echo "steps 1,2 / floor, processor time per round:       $FLOOR_RATIO"
echo "steps 1,2 wall less waiting / processor per round: $(ratios STEPS_OWN STEPS_CPU | spread)"
echo "step 2 wall less waiting / processor per round:    $WALL_RATIO"
echo "step 2 wall with the waiting / processor per round: $(ratios TWO_WALL TWO_CPU | spread)"
[ -n "$(value run_delay "$WORK/usage.txt")" ] ||
  echo "(the kernel gives no run delay here: the waiting is counted as 0 and the wall time taken whole)"
met() { awk -v m="$(echo "$1" | awk '{print $2}')" -v l="$2" 'BEGIN {print (m <= l ? "met" : "NOT met")}'; }
echo "target: steps 1,2 / floor at most 4 (median per round): $(met "$FLOOR_RATIO" 4)"
[ "$DAY" = sunday ] &&
  echo "target: step 2 on Sunday morning, wall less waiting within 1.5 times processor (median per round): $(met "$WALL_RATIO" 1.5)"
exit 0
