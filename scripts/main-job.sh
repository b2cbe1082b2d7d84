#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the sample week and
# runs the weekly steps on it without windows, then says where the output is.
# Usage: scripts/main-job.sh [OUTDIR]   (default: ./out/sample-week)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-out/sample-week}
rm -rf "$OUT"
"$BUILD_DIR/konshu-sample" --out "$OUT"
APP="$OUT/app"
echo "== Friday: steps 1, 2, 4, 5 on $OUT/replay-friday"
"$BUILD_DIR/konshu" run --folder "$APP" --source "$OUT/replay-friday" --steps 1,2,4,5
echo
echo "The week's files are in $(cd "$APP" && pwd)/:"
echo "  RATHISWEEKN.dat SETHISWEEKN.dat UMTHISWEEKN.dat KSTHISWEEKN.dat HRTHISWEEKN.dat (step 1)"
echo "  RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat UMTHISWEEKNNEW.dat, KETTONUMTHISWEEKN.dat, UMAGOTOTHISWEEKN/ (step 2)"
echo "  UMAGOTOEXTHISWEEKN/ (step 5)"
