#!/usr/bin/env bash
# Times the whole of step 6 (the prediction run: race list and race files,
# ranking, the bet lists and ticket files, the per-race writers the program
# has, and with final results the venue-day tables) on the sample week,
# Friday and Monday, at several scales, next to its floor.
#
# Builds konshu in Release into its own build folder, makes the sample week at
# each scale, runs steps 1, 2, 4 and 5 once on the Friday root and, in a copy
# of the fresh application folder, on the Monday root. The floor of a prepared
# folder is what step 6 reads and writes there: one traced run of step 6
# (strace) lists the files it read and the files it wrote with their sizes,
# and bench/floor_io.cpp reads and writes the same bytes and nothing else.
#
# Then RUNS rounds, each timing, for every scale and root in turn, step 6 and
# its floor once, each on a fresh copy of the prepared application folder, as
# a whole process pinned to one core. Reports medians of the processor time
# (user + system, from the kernel's resource usage), the wall time, the peak
# memory, the time per race and per horse, step 6 / floor, and the growth
# from one scale to the next, against the targets.
#
# Usage: bench/step6.sh [RUNS]        (default 5 rounds)
# Environment: BENCH_SCALES (default "1 2 3"), BENCH_BUILD_DIR (default
# build-bench-step6), BENCH_WORK (default a temporary folder, removed at the
# end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
SCALES=${BENCH_SCALES:-1 2 3}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-step6}
ROOTS="friday monday"

. bench/common.sh
bench_timer
bench_build konshu-bench-floor-io konshu-bench-rusage
bench_programs
bench_work_dir
FLOOR=$(pwd)/$BUILD_DIR/konshu-bench-floor-io
RUSAGE=$(pwd)/$BUILD_DIR/konshu-bench-rusage
HAVE_STRACE=1
command -v strace >/dev/null || { HAVE_STRACE=0; echo "step6.sh: strace is not installed: no floor" >&2; }

# Horse records in the race files of an application folder.
horses() { find "$1/RACE" -name '*.dat' -printf '%s\n' | awk '{n += $1 / 24022} END {print n + 0}'; }
prepared() { if [ "$2" = monday ]; then echo "$WORK/scale$1/app-monday"; else echo "$WORK/scale$1/app"; fi; }

declare -A CPU WALL PEAK FCPU HORSES RACES
for scale in $SCALES; do
  dir=$WORK/scale$scale
  rm -rf "$dir"
  "$SAMPLE" --out "$dir" --scale "$scale" >/dev/null
  cp -a "$dir/app" "$dir/app-monday"
  "$KONSHU" run --folder "$dir/app" --source "$dir/replay-friday" --steps 1,2,4,5 >"$dir/prepare-friday.log"
  "$KONSHU" run --folder "$dir/app-monday" --source "$dir/replay-monday" --steps 1,2,4,5 >"$dir/prepare-monday.log"
  for root in $ROOTS; do
    copy=$WORK/run
    rm -rf "$copy"
    cp -a "$(prepared "$scale" "$root")" "$copy"
    if [ "$HAVE_STRACE" = 1 ]; then
      strace -qq -xx -e trace=openat,rename,renameat,renameat2 -o "$WORK/trace.txt" \
        "$KONSHU" run --folder "$copy" --steps 6 >"$WORK/step6.log"
      "$FLOOR" --list "$WORK/trace.txt" "$copy" >"$dir/floor-$root.list"
      rm -f "$WORK/trace.txt"
    else
      "$KONSHU" run --folder "$copy" --steps 6 >"$WORK/step6.log"
    fi
    HORSES[$scale-$root]=$(horses "$copy")
    RACES[$scale-$root]=$(sed -n 's/^summary: races listed: \([0-9]*\).*/\1/p' "$WORK/step6.log")
    rm -rf "$copy"
  done
done

# The rounds: every scale and root in turn, step 6 then its floor.
declare -A CPUS WALLS PEAKS FCPUS
for run in $(seq 1 "$RUNS"); do
  for scale in $SCALES; do
    for root in $ROOTS; do
      key=$scale-$root
      copy=$WORK/run
      rm -rf "$copy"
      cp -a "$(prepared "$scale" "$root")" "$copy"
      sync  # the copy's writeback is not to fall into the timed run
      start=$(now)
      "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$KONSHU" run --folder "$copy" --steps 6 >"$WORK/step6.log"
      end=$(now)
      grep -q '^Text5: 予想･結果終了$' "$WORK/step6.log" ||
        { echo "scale $scale $root round $run: step 6 did not end cleanly:" >&2; grep '^Text5: 予想･結果終' "$WORK/step6.log" >&2; }
      CPUS[$key]+="$(value cpu "$WORK/usage.txt") "
      WALLS[$key]+="$(seconds "$start" "$end") "
      PEAKS[$key]+="$(value peak_kb "$WORK/usage.txt") "
      if [ "$HAVE_STRACE" = 1 ]; then
        rm -rf "$copy"
        cp -a "$(prepared "$scale" "$root")" "$copy"
        sync
        "$RUSAGE" -o "$WORK/usage.txt" "${PIN[@]}" "$FLOOR" "$WORK/scale$scale/floor-$root.list" "$copy"
        FCPUS[$key]+="$(value cpu "$WORK/usage.txt") "
      fi
      rm -rf "$copy"
    done
  done
done

each() { printf '%s\n' $1; }
for scale in $SCALES; do
  for root in $ROOTS; do
    key=$scale-$root
    CPU[$key]=$(each "${CPUS[$key]}" | median)
    WALL[$key]=$(each "${WALLS[$key]}" | median)
    PEAK[$key]=$(each "${PEAKS[$key]}" | median)
    FCPU[$key]=$( [ "$HAVE_STRACE" = 1 ] && each "${FCPUS[$key]}" | median || echo 0)
    printf 'scale %s, %s: %s races, %s horses\n' "$scale" "$root" "${RACES[$key]}" "${HORSES[$key]}"
    printf '  step 6: processor %.3f s, wall %.3f s, peak memory %.1f MiB (medians of %d rounds; processor: %s)\n' \
      "${CPU[$key]}" "${WALL[$key]}" "$(awk -v k="${PEAK[$key]}" 'BEGIN {print k / 1024}')" "$RUNS" "${CPUS[$key]}"
    awk -v t="${CPU[$key]}" -v n="${HORSES[$key]}" -v r="${RACES[$key]}" -v f="${FCPU[$key]}" 'BEGIN {
      if (r > 0) printf "  %.2f ms per race", t * 1e3 / r
      if (n > 0) printf ", %.1f us per horse", t * 1e6 / n
      print ""
      if (f > 0) printf "  floor: processor %.3f s; step 6 / floor %.2f\n", f, t / f
    }'
    if [ "$HAVE_STRACE" = 1 ]; then
      awk '$1 == "R" {r++} $1 == "W" {w++; b += $2} END {printf "  floor: reads %d files, writes %d files of %.1f MB\n", r, w, b / 1e6}' \
        "$WORK/scale$scale/floor-$root.list"
    fi
  done
done

previous=""
for scale in $SCALES; do
  if [ -n "$previous" ]; then
    for root in $ROOTS; do
      a=$previous-$root b=$scale-$root
      awk -v r="$root" -v s="$scale" -v p="$previous" -v t1="${CPU[$a]}" -v t2="${CPU[$b]}" -v m1="${PEAK[$a]}" -v m2="${PEAK[$b]}" \
        -v n1="${HORSES[$a]}" -v n2="${HORSES[$b]}" 'BEGIN {
        printf "%s: scale %s / scale %s: processor %.2f, peak memory %.2f, horses %.2f\n", r, s, p,
          (t1 > 0 ? t2 / t1 : 0), (m1 > 0 ? m2 / m1 : 0), (n1 > 0 ? n2 / n1 : 0)
      }'
    done
  fi
  previous=$scale
done

# The targets, where the scales they name were measured.
target() { printf 'target: %s: %s\n' "$1" "$([ "$2" = 1 ] && echo met || echo "NOT met")"; }
has() { [ -n "${CPU[$1-monday]:-}" ]; }
for root in $ROOTS; do
  if has 1 && has 2; then
    target "$root, processor scale 2 / scale 1 <= 2.15" "$(awk -v a="${CPU[1-$root]}" -v b="${CPU[2-$root]}" 'BEGIN {print (b <= 2.15 * a)}')"
    target "$root, peak memory scale 2 / scale 1 <= 1.3" "$(awk -v a="${PEAK[1-$root]}" -v b="${PEAK[2-$root]}" 'BEGIN {print (b <= 1.3 * a)}')"
  fi
  if has 2 && has 3; then
    target "$root, processor scale 3 / scale 2 <= 1.6" "$(awk -v a="${CPU[2-$root]}" -v b="${CPU[3-$root]}" 'BEGIN {print (b <= 1.6 * a)}')"
  fi
  if has 1 && [ "$HAVE_STRACE" = 1 ]; then
    target "$root, step 6 / floor <= 4 at scale 1" "$(awk -v a="${CPU[1-$root]}" -v f="${FCPU[1-$root]}" 'BEGIN {print (f > 0 && a <= 4 * f)}')"
  fi
done
if has 1; then
  target "under 1 s of processor time for the sample week at scale 1" \
    "$(awk -v f="${CPU[1-friday]}" -v m="${CPU[1-monday]}" 'BEGIN {print (f < 1 && m < 1)}')"
fi
