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
# Sunday morning starts from a copy of the Friday run's folder.
SUNDAY="$OUT/app-sunday"
cp -r "$APP" "$SUNDAY"
echo
echo "== Monday: steps 1, 2, 4, 5, this week's odds and the odds tables on $OUT/replay-monday"
"$BUILD_DIR/konshu" run --folder "$APP" --source "$OUT/replay-monday" --steps 1,2,4,5,odds,oddstables
echo
echo "== Sunday morning (in a copy of the Friday folder): steps 1, 2 with the scratch processing, 4, 5, then II, IV, III on $OUT/replay-sunday"
"$BUILD_DIR/konshu" run --folder "$SUNDAY" --source "$OUT/replay-sunday" --steps 1,2,scratch,4,5,II,IV,III
echo
echo "The week's files are in $(cd "$APP" && pwd)/:"
echo "  RATHISWEEKN.dat SETHISWEEKN.dat UMTHISWEEKN.dat KSTHISWEEKN.dat HRTHISWEEKN.dat (step 1)"
echo "  RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat UMTHISWEEKNNEW.dat, KETTONUMTHISWEEKN.dat, UMAGOTOTHISWEEKN/ (step 2)"
echo "  UMAGOTOEXTHISWEEKN/ (step 5)"
echo "  O2THISWEEKN.dat O4THISWEEKN.dat O5THISWEEKN.dat O6THISWEEKN.dat (this week's odds), KAIME/<race key>*ODDS.dat (odds tables)"
echo "Sunday morning's files are in $(cd "$SUNDAY" && pwd)/:"
echo "  RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat without the cancelled race and the scratched runner (scratch processing)"
echo "  O1RIALTIME.dat .. O6RIALTIME.dat (real-time odds), KAIME/<race key>*ODDS.dat (their tables, IV)"
echo "  RARIALTIME.dat SERIALTIME.dat HRRIALTIME.dat (real-time races, runners and payouts, III)"
