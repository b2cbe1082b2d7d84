# Shared by the benchmark scripts: the Release build, the work folder and the median.
# Expects BUILD_DIR; sets KONSHU, SAMPLE and WORK.

# Builds konshu, konshu-sample, konshu-bench-rusage and the benchmark programs named as arguments
# in Release into $BUILD_DIR.
bench_build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j4 --target konshu konshu-sample konshu-bench-rusage "$@" >/dev/null
}

# The value of the line "NAME value" in a benchmark program's report FILE.
value() { sed -n "s/^$1 //p" "$2"; }

bench_programs() {
  KONSHU=$(pwd)/$BUILD_DIR/konshu
  SAMPLE=$(pwd)/$BUILD_DIR/konshu-sample
}

# $BENCH_WORK as it is, or a temporary folder removed at the end.
bench_work_dir() {
  if [ -n "${BENCH_WORK:-}" ]; then
    WORK=$BENCH_WORK
    mkdir -p "$WORK"
  else
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
  fi
}

# The lowest of the numbers on standard input, one a line: for processor
# time, the run a busy machine disturbed least (it only ever adds to it).
lowest_of() { sort -g | head -1; }

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# The wall time of the run whose konshu-bench-rusage report is FILE, less
# the time it waited for a core that another process held (the kernel's run
# delay; on a busy machine this waiting can be most of the wall time).
wall_less_waiting() { awk '$1 == "wall" {w = $2} $1 == "run_delay" {d = $2} END {printf "%.6f\n", w - d}' "$1"; }

# Wall time in seconds from nanosecond clock readings.
now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'; }

# The numbers on standard input, one a line, as "median M (min A-B, middle
# half C-D, N rounds)": the spread of per-round values beside their median.
spread() {
  sort -g | awk '{v[NR] = $1}
    function q(p,   x, i) { x = 1 + (NR - 1) * p; i = int(x); return v[i] + (x - i) * (v[i + 1 > NR ? NR : i + 1] - v[i]) }
    END { if (NR == 0) { print "no rounds"; exit }
          printf "median %.3f (min %.3f-%.3f, middle half %.3f-%.3f, %d rounds)\n", q(0.5), v[1], v[NR], q(0.25), q(0.75), NR }'
}

# The prefix that pins a timed run to one core (BENCH_CORE, default 0) in
# PIN, when taskset is there, and the program that takes a run's processor
# time and peak memory from the kernel in RUSAGE (built by bench_build
# konshu-bench-rusage).
bench_timer() {
  PIN=()
  if command -v taskset >/dev/null; then
    PIN=(taskset -c "${BENCH_CORE:-0}")
  else
    echo "$(basename "$0"): taskset is not installed: runs are not pinned to one core" >&2
  fi
  RUSAGE=$(pwd)/$BUILD_DIR/konshu-bench-rusage
}

# The verdict on a target: "met" when VALUE is below LIMIT (under) or at
# most LIMIT (at_most), "NOT met" otherwise or when there is no VALUE.
under() { awk -v v="$1" -v l="$2" 'BEGIN { print (v != "" && v + 0 < l + 0 ? "met" : "NOT met") }'; }
at_most() { awk -v v="$1" -v l="$2" 'BEGIN { print (v != "" && v + 0 <= l + 0 ? "met" : "NOT met") }'; }
# Both verdicts given met: "met", else "NOT met".
both() { [ "$1" = met ] && [ "$2" = met ] && echo met || echo "NOT met"; }
# A / B to two places, 0 when B is 0.
quotient() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
