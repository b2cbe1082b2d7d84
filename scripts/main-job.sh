#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the sample week and
# runs the weekly steps on it without windows (the Friday root; the Monday
# root in a copy of the fresh application folder; the Sunday-morning root in a
# copy of the Friday run's folder), then says where the output is.
# Usage: scripts/main-job.sh [OUTDIR]   (default: ./out/sample-week)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-out/sample-week}
rm -rf "$OUT"
"$BUILD_DIR/konshu-sample" --out "$OUT" --archive-weeks 2
APP="$OUT/app"
MONDAY_APP="$OUT/app-monday"
# Monday's run starts from a copy of the fresh application folder.
cp -a "$APP" "$MONDAY_APP"
echo "== Friday: steps 1, 2, 4, 5, 6 on $OUT/replay-friday"
"$BUILD_DIR/konshu" run --folder "$APP" --source "$OUT/replay-friday" --steps 1,2,4,5,6
# Sunday morning starts from a copy of the Friday run's folder.
SUNDAY="$OUT/app-sunday"
cp -r "$APP" "$SUNDAY"
echo
# The two archive weekends, oldest first, in the Monday folder: their
# final results are the past venue-days that the archive steps read.
for root in $(ls -d "$OUT"/replay-archive-* | sort); do
  echo "== Archive weekend (in the Monday folder): steps 1, 2, 4, 5, 6 on $root"
  "$BUILD_DIR/konshu" run --folder "$MONDAY_APP" --source "$root" --steps 1,2,4,5,6
  echo
done
echo "== Monday (in a copy of the fresh folder): steps 1, 2, 4, 5, 6, this week's odds and the odds tables on $OUT/replay-monday"
"$BUILD_DIR/konshu" run --folder "$MONDAY_APP" --source "$OUT/replay-monday" --steps 1,2,4,5,6,odds,oddstables
echo
echo "== Past results and the big-payout hit list in the Monday folder"
"$BUILD_DIR/konshu" run --folder "$MONDAY_APP" --steps past,hits
echo
echo "== Sunday morning (in a copy of the Friday folder): steps 1, 2 with the scratch processing, 4, 5, 6, then II, IV, III on $OUT/replay-sunday"
"$BUILD_DIR/konshu" run --folder "$SUNDAY" --source "$OUT/replay-sunday" --steps 1,2,scratch,4,5,6,II,IV,III
echo
for dir in "$APP" "$MONDAY_APP"; do
  echo "The week's files are in $(cd "$dir" && pwd)/:"
  echo "  RATHISWEEKN.dat SETHISWEEKN.dat UMTHISWEEKN.dat KSTHISWEEKN.dat HRTHISWEEKN.dat (step 1)"
  echo "  RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat UMTHISWEEKNNEW.dat, KETTONUMTHISWEEKN.dat, UMAGOTOTHISWEEKN/ (step 2)"
  echo "  UMAGOTOEXTHISWEEKN/ (step 5)"
  echo "  RACETHISWEEKN.dat RACETHISWEEKNSYOSAI.dat SOKUDO/RACEID.txt, RACE/, KAIME/<race key>.dat, SORT.dat, LUPSORT.dat (step 6)"
done
echo "  O2THISWEEKN.dat O4THISWEEKN.dat O5THISWEEKN.dat O6THISWEEKN.dat (this week's odds), KAIME/<race key>*ODDS.dat (odds tables; Monday)"
echo "The archive's files are in $(cd "$MONDAY_APP" && pwd)/:"
echo "  TEKICHU/RACEIDYMDLKN.txt (the listed venue-days), SOKUDO/RACEID.txt and SOKUDO/HR<yyyymmdd>.csv (the rebuilt external index)"
echo "  TEKICHU/ATARILIST.txt (every hit of the archived results hit records)"
echo "Sunday morning's files are in $(cd "$SUNDAY" && pwd)/:"
echo "  RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat without the cancelled race and the scratched runner (scratch processing)"
echo "  RACE/<race key>.dat (rewritten by step 6 for the listed races; run 0 of Saturday's horses updated by III)"
echo "  O1RIALTIME.dat .. O6RIALTIME.dat (real-time odds), KAIME/<race key>*ODDS.dat (their tables, IV)"
echo "  RARIALTIME.dat SERIALTIME.dat HRRIALTIME.dat (real-time races, runners and payouts, III)"
