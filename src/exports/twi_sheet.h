#pragma once
// The second hit sheet of a venue-day: TEKICHU\<VenueDayKey>twi.txt
// (predictions) or twiRCM.txt (final results). Per race the race line, the
// column titles in words, the horses in predicted order and, with the
// race's own payout record, the hit lines (named by bet kind) and the
// payout lines.
#include <filesystem>

#include "prediction/state.h"
#include "sheets/line_sink.h"

namespace konshu {

// The race's block; throws when a step fails (lines written stay, the file
// is closed).
void WriteTwiSheet(PredictionsState& state, const std::filesystem::path& appFolder);

// One "AT" line per listed bet of a group that matches a payout entry of
// the record in hand: the race's hit number (every match counts, in a group
// or not), the kind ("馬連", "ワイド", "馬単", "3連複", "3連単"), the label,
// the combination and the payout. Touches no tally and no hit summary.
void WriteTwiHitLines(const PredictionsState& state, const LineSink& out);

}  // namespace konshu
