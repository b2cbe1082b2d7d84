#!/usr/bin/env bash
# Times the web writers of step 6 (race page, day blocks, day print page) on
# hand-built meeting days of twelve 18-runner races, pinned to one core: six
# days, then twelve (twice the size; the time per race should stay within
# 1.3 times). Target: under 0.5 ms per race for the three writers together.
#
# Usage: bench/web.sh [RUNS]        (default 11 timed runs each)
# Environment: BENCH_BUILD_DIR (default build-bench-web), BENCH_WORK (default
# a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-11}
BUILD_DIR=${BENCH_BUILD_DIR:-build-bench-web}

. bench/common.sh
bench_work_dir
bench_timer
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKONSHU_GUI=OFF >/dev/null
cmake --build "$BUILD_DIR" -j4 --target konshu-bench-web >/dev/null
WEB=$(pwd)/$BUILD_DIR/konshu-bench-web

declare -A result
for days in 6 12; do
  for i in $(seq "$RUNS"); do
    rm -rf "$WORK/web"
    "${PIN[@]}" "$WEB" "$WORK/web" "$days" | sed -n 's/^per_race_ms //p'
  done > "$WORK/times-$days"
  result[$days]=$(median < "$WORK/times-$days")
  echo "web writers, $days days ($((days * 12)) races): median $(printf '%s' "${result[$days]}") ms per race over $RUNS runs"
done
awk -v a="${result[6]}" -v b="${result[12]}" 'BEGIN { printf "per race at twice the size: %.2f times (limit 1.3); under 0.5 ms: %s\n", b / a, (a < 0.5 && b < 0.5) ? "yes" : "no" }'
