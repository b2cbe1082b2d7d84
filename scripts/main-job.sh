#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the sample week and
# runs the weekly steps on it without windows (the Friday root, then the
# Monday root in a copy of the fresh application folder), then says where the
# output is.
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
MONDAY_APP="$OUT/app-monday"
# Monday's run starts from a copy of the fresh application folder.
cp -a "$APP" "$MONDAY_APP"
echo "== Friday: steps 1, 2, 4, 5, 6 on $OUT/replay-friday"
"$BUILD_DIR/konshu" run --folder "$APP" --source "$OUT/replay-friday" --steps 1,2,4,5,6
echo
echo "== Monday: steps 1, 2, 4, 5, 6 on $OUT/replay-monday (in $MONDAY_APP)"
"$BUILD_DIR/konshu" run --folder "$MONDAY_APP" --source "$OUT/replay-monday" --steps 1,2,4,5,6
echo
for dir in "$APP" "$MONDAY_APP"; do
  echo "The week's files are in $(cd "$dir" && pwd)/:"
  echo "  RATHISWEEKN.dat SETHISWEEKN.dat UMTHISWEEKN.dat KSTHISWEEKN.dat HRTHISWEEKN.dat (step 1)"
  echo "  RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat UMTHISWEEKNNEW.dat, KETTONUMTHISWEEKN.dat, UMAGOTOTHISWEEKN/ (step 2)"
  echo "  UMAGOTOEXTHISWEEKN/ (step 5)"
  echo "  RACETHISWEEKN.dat RACETHISWEEKNSYOSAI.dat SOKUDO/RACEID.txt, RACE/, KAIME/ (step 6)"
done
