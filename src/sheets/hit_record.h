#pragma once
// The day's hit record TEKICHU\<VenueDayKey>lup.txt (predictions) or
// lupRCM.txt (final results): per race the race line, the column titles,
// the horses in predicted order, the rank order lines, the bet lists and,
// with the race's own payout record, the hit lines and payouts. With final
// results the same call appends the race's four lines to the hit summary
// TEKICHU\<VenueDayKey>tekichu.txt.
#include <array>
#include <filesystem>

#include "prediction/state.h"
#include "sheets/line_sink.h"

namespace konshu {

// The race's block; throws when a step fails (lines written stay, the files
// are closed).
void WriteHitRecord(PredictionsState& state, const std::filesystem::path& appFolder);

// "Q1".."Q4": the predicted order, five horses a line; with final results
// "ATQ1".."ATQ4": the same horses' places ("01".."05", "**").
void WriteOrderLines(const PredictionsState& state, const LineSink& out);
// The same rows under other labels: rows 1 to 4 of the predicted order, then
// (with final results) of the places.
struct RankRowLabels {
  std::array<const char*, 4> prediction;  // UTF-8
  std::array<const char*, 4> results;
};
void WriteRankRows(const PredictionsState& state, const LineSink& out, const RankRowLabels& labels);

// Field 1 of the bet list lines: the codes ("MUH1") or the group words
// ("本線1"). Field 2 is the list place either way.
enum class BetLineLabels { Codes, Words };
void WriteBetListLines(const PredictionsState& state, const LineSink& out, BetLineLabels labels);
void WritePermutedBetListLines(const PredictionsState& state, const LineSink& out, BetLineLabels labels);
// "MUH1".. pair bets, then "MSH1".. trio bets.
void WriteBetLines(const PredictionsState& state, const LineSink& out);
// "PUH1".. pairs with both exacta orders, then "PSH1".. trios with their six
// trifecta orders.
void WritePermutedBetLines(const PredictionsState& state, const LineSink& out);

}  // namespace konshu
