# Shared by the benchmark scripts: the Release build, the work folder and the median.
# Expects BUILD_DIR; sets KONSHU, SAMPLE and WORK.

# Builds konshu and konshu-sample in Release into $BUILD_DIR.
bench_build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=OFF >/dev/null
  cmake --build "$BUILD_DIR" --target konshu konshu-sample >/dev/null
}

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

# GNU time for the wall time and peak memory of a timed run, and taskset to
# pin it to one core when there is one; sets TIME and PIN.
bench_timer() {
  TIME=/usr/bin/time
  [ -x "$TIME" ] || { echo "$(basename "$0"): $TIME (GNU time) is needed for the peak memory" >&2; exit 2; }
  PIN=()
  command -v taskset >/dev/null && PIN=(taskset -c 0)
  return 0
}

# Seconds from GNU time's "h:mm:ss" or "m:ss.cc".
wall_seconds() {
  awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' "$1"
}
peak_kb() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
