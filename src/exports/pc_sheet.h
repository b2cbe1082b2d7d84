#pragma once
// The bet plan of the eleven PC bet kinds and its sheet: per venue-day
// TEKICHU\<VenueDayKey>lupPC.txt (predictions) or lupRCMPC.txt (final
// results) with the race line, the column titles, the horses in predicted
// order and the fifteen plan lines; with final results and the race's own
// payout record the plan is scored (BetKindTotals of the venue-day) and
// TEKICHU\<VenueDayKey>tekichuPC.txt gets the race's points, hits and
// payouts.
#include <cstdint>
#include <filesystem>

#include "prediction/state.h"
#include "prediction/tallies.h"
#include "sheets/line_sink.h"

namespace konshu {

// How far each part of the plan reaches, as the last predicted rank listed,
// by the registered-runner count and the race level.
struct PcPlanWidths {
  int quinellaTop;   // 馬連F second leg (plan line UF2)
  int boxTop;        // 馬連B and 3連複B boxes (UBX, SBX)
  int formationTop;  // third horse of the 3連単 kinds (S1A, S2A, S3A)
  int exactaSecond;  // 馬単F second leg: rank 5 for six and seven runners
};
// Counts 1 to 4 share one row; 5 to 8 are exact; any other count (0 for a
// blank, 9 or more) takes the default. The level decides only for 8 and the
// default: 30 or less wide, 31 or more narrow.
PcPlanWidths PcPlanWidthsFor(int64_t registeredRunners, int64_t raceLevel);

// The fifteen plan lines "TF1" .. "SBX" of the race. A line lists only the
// ranks that the race has; a line left without ranks holds its code alone.
void WritePcBetPlan(const PredictionsState& state, const LineSink& out);

// Scores the plan against the payout record in hand (the caller checks
// that it is the race's own): every kind's hit and payout texts of this
// race, the point kinds' race points, and the venue-day's hit counts,
// payout sums and day points.
void EvaluatePcBetPlan(const PredictionsState& state, BetKindTotals& totals);

// The race's block of the PC sheet and, with final results, of the PC hit
// file. Throws when a step fails (lines written stay, the files are closed).
void WritePcSheet(PredictionsState& state, const std::filesystem::path& appFolder);

}  // namespace konshu
