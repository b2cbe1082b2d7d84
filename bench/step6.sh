#!/usr/bin/env bash
# Times the whole of step 6 (the prediction run: race list and race files,
# ranking, the bet lists and ticket files, the per-race writers the program
# has, and with final results the venue-day tables) on the sample week,
# Friday and Monday, at several scales, next to its floor.
#
# Builds konshu in Release into its own build folder, makes the sample week at
# each scale, runs steps 1, 2, 4 and 5 once on the Friday root and, in a copy
# of the fresh application folder, on the Monday root. The floor of a prepared
# folder is what step 6 reads and writes there: one run of step 6 traced with
# strace lists every file it opened in the folder with the bytes it read from
# it (read calls and mappings) and wrote to it, and bench/floor_io.cpp reads
# and writes the same bytes of the same files and nothing else.
#
# Then RUNS rounds, each timing, for every scale and root in turn, step 6 and
# its floor once, each on a fresh copy of the prepared application folder, as
# a whole process pinned to one core (BENCH_CORE, default 0). Processor time
# (user + system) and peak memory come from the kernel's resource usage
# (konshu-bench-rusage). The scales run in rising order in odd rounds and
# in falling order in even ones, so that a load that grows or ebbs during a
# round weighs on both sides of a ratio. The targets on processor time
# (step 6 / floor, scale 2 / scale 1 and scale 3 / scale 2, under 1 s) are
# decided on the lowest processor time of each side over the rounds: a busy
# machine only ever adds to it (another process's use of the core's caches,
# of its sibling, of the memory bus), so the lowest is the round it
# disturbed least, and a ratio of the lowest stays put where the ratio of
# one round swings with the load. The per-round ratios are printed beside
# them with their spread (lowest to highest, and the middle half of the
# rounds). The peak memory, which the load does not change, is judged on the
# median of its per-round ratios.
# Also reported: medians of the processor time, wall time, peak memory, and
# the time per race and per horse.
#
# Usage: bench/step6.sh [RUNS]        (default 9 rounds)
# Environment: BENCH_SCALES (default "1 2 3"), BENCH_BUILD_DIR (default
# build-bench-step6), BENCH_CORE, BENCH_WORK (default a temporary folder,
# removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-9}
SCALES=${BENCH_SCALES:-1 2 3}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-step6}
ROOTS="friday monday"

. bench/common.sh
if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
  bench_build konshu-bench-floor-io
fi
bench_timer
bench_programs
bench_work_dir
FLOOR=$(pwd)/$BUILD_DIR/konshu-bench-floor-io
HAVE_STRACE=1
command -v strace >/dev/null || { HAVE_STRACE=0; echo "step6.sh: strace is not installed: no floor" >&2; }
[ "$RUNS" -ge 5 ] || echo "step6.sh: with fewer than 5 rounds the medians say little" >&2

# Horse records in the race files of an application folder.
horses() { find "$1/RACE" -name '*.dat' -printf '%s\n' | awk '{n += $1 / 24022} END {print n + 0}'; }
prepared() { if [ "$2" = monday ]; then echo "$WORK/scale$1/app-monday"; else echo "$WORK/scale$1/app"; fi; }

declare -A HORSES RACES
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
      strace -qq -xx -s 0 -o "$WORK/trace.txt" \
        -e trace=openat,read,pread64,readv,preadv,write,pwrite64,writev,pwritev,mmap,close,rename,renameat,renameat2 \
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

# The rounds: every scale and root in turn, step 6 then its floor. Values
# are kept per round: CPUS[key] holds one value a round, in round order.
declare -A CPUS WALLS PEAKS FCPUS
for run in $(seq 1 "$RUNS"); do
  order=$SCALES
  ((run % 2)) || order=$(printf '%s\n' $SCALES | sort -gr)
  for scale in $order; do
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
# The per-round quotients of two lists of per-round values, one a line.
quotients() { paste <(each "$1") <(each "$2") | awk '{print ($2 > 0 ? $1 / $2 : 0)}'; }
medianof() { each "$1" | median; }
lowest() { each "$1" | sort -g | head -1; }
echo "$RUNS rounds on core ${BENCH_CORE:-0}; medians, and for the ratios the spread of the per-round values"
for scale in $SCALES; do
  for root in $ROOTS; do
    key=$scale-$root
    cpu=$(medianof "${CPUS[$key]}")
    printf 'scale %s, %s: %s races, %s horses\n' "$scale" "$root" "${RACES[$key]}" "${HORSES[$key]}"
    printf '  step 6: processor %.3f s, wall %.3f s, peak memory %.1f MiB (processor per round: %s)\n' \
      "$cpu" "$(medianof "${WALLS[$key]}")" "$(awk -v k="$(medianof "${PEAKS[$key]}")" 'BEGIN {print k / 1024}')" "${CPUS[$key]% }"
    awk -v t="$cpu" -v n="${HORSES[$key]}" -v r="${RACES[$key]}" 'BEGIN {
      if (r > 0) printf "  %.2f ms per race", t * 1e3 / r
      if (n > 0) printf ", %.1f us per horse", t * 1e6 / n
      print ""
    }'
    if [ "$HAVE_STRACE" = 1 ]; then
      printf '  floor: processor %.3f s; ' "$(medianof "${FCPUS[$key]}")"
      awk '$1 == "R" {r++; rb += $2} $1 == "W" {w++; wb += $2}
        END {printf "reads %.1f MB in %d opens, writes %.1f MB in %d opens\n", rb / 1e6, r, wb / 1e6, w}' \
        "$WORK/scale$scale/floor-$root.list"
      echo "  step 6 / floor: $(quotients "${CPUS[$key]}" "${FCPUS[$key]}" | spread)"
    fi
  done
done

# RATIO[name] holds the ratio a target is decided on: of the lowest values
# of the rounds for processor time, the median of the per-round ratios for
# peak memory; printed with the per-round ratios' spread.
declare -A RATIO
ratio() {
  local name=$1 text
  text=$(quotients "$2" "$3" | spread)
  case "$name" in
    *processor*)
      RATIO[$name]=$(awk -v a="$(lowest "$2")" -v b="$(lowest "$3")" 'BEGIN {print (b > 0 ? a / b : 0)}')
      printf '%s: %.3f of the lowest rounds; per round %s\n' "$name" "${RATIO[$name]}" "$text" ;;
    *)
      RATIO[$name]=$(echo "$text" | awk '{print $2}')
      echo "$name: $text" ;;
  esac
}
previous=""
for scale in $SCALES; do
  if [ -n "$previous" ]; then
    for root in $ROOTS; do
      ratio "$root, processor scale $scale / scale $previous" "${CPUS[$scale-$root]}" "${CPUS[$previous-$root]}"
      ratio "$root, peak memory scale $scale / scale $previous" "${PEAKS[$scale-$root]}" "${PEAKS[$previous-$root]}"
      awk -v a="${HORSES[$previous-$root]}" -v b="${HORSES[$scale-$root]}" -v r="$root" -v s="$scale" -v p="$previous" \
        'BEGIN {if (a > 0) printf "%s, horses scale %s / scale %s: %.2f\n", r, s, p, b / a}'
    done
  fi
  previous=$scale
done
if [ "$HAVE_STRACE" = 1 ]; then
  for root in $ROOTS; do
    [ -n "${CPUS[1-$root]:-}" ] && ratio "$root, step 6 / floor at scale 1 (processor)" "${CPUS[1-$root]}" "${FCPUS[1-$root]}"
  done
fi

# The targets, where the scales they name were measured: processor time on
# the lowest rounds, peak memory on the median per-round ratio.
target() {
  local name=$1 limit=$2 m=${RATIO[$1]:-} basis="median per round"
  [ -n "$m" ] || return 0
  case "$name" in *processor*) basis="of the lowest rounds" ;; esac
  printf 'target: %s <= %s: %s (%.3f %s)\n' "$name" "$limit" "$(awk -v m="$m" -v l="$limit" 'BEGIN {print (m <= l ? "met" : "NOT met")}')" "$m" "$basis"
}
for root in $ROOTS; do
  target "$root, processor scale 2 / scale 1" 2.15
  target "$root, peak memory scale 2 / scale 1" 1.3
  target "$root, processor scale 3 / scale 2" 1.6
  target "$root, step 6 / floor at scale 1 (processor)" 4
done
if [ -n "${CPUS[1-friday]:-}" ] && [ -n "${CPUS[1-monday]:-}" ]; then
  awk -v f="$(lowest "${CPUS[1-friday]}")" -v m="$(lowest "${CPUS[1-monday]}")" 'BEGIN {
    printf "target: under 1 s of processor time for the sample week at scale 1: %s (lowest rounds %.3f s friday, %.3f s monday)\n",
      (f < 1 && m < 1 ? "met" : "NOT met"), f, m }'
fi
