# Shared by the benchmark scripts: the Release build, the work folder and the median.
# Expects BUILD_DIR; sets KONSHU, SAMPLE and WORK.

# Builds konshu, konshu-sample and the benchmark programs named as arguments
# in Release into $BUILD_DIR.
bench_build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j4 --target konshu konshu-sample "$@" >/dev/null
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

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# Wall time in seconds with nanosecond clock readings (GNU time rounds to 10 ms).
now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'; }
# The peak memory in KB from the report of GNU time -v.
peak_kb() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }

# GNU time (for the peak memory) in TIME and, when taskset is there, the
# prefix that pins a timed run to one core in PIN.
bench_timer() {
  TIME=/usr/bin/time
  [ -x "$TIME" ] || { echo "$(basename "$0"): $TIME (GNU time) is needed for the peak memory" >&2; exit 2; }
  PIN=()
  if command -v taskset >/dev/null; then PIN=(taskset -c 0); fi
}
