#pragma once
// The day's race-card sheet SHUTSUBAHYO\<VenueDayKey>mmk.txt (predictions)
// or mmkRCM.txt (final results): per race the race line, the pair groups,
// with the race's own payout record its payouts and hits, one line per
// horse in horse-number order, and the trio groups. The last trio group's
// labels stay in the state (SheetTrioLine) for the race page.
#include <filesystem>

#include "prediction/state.h"
#include "sheets/line_sink.h"

namespace konshu {

// The race's block; throws when a step fails (lines written stay, the file
// is closed).
void WriteRaceCardSheet(PredictionsState& state, const std::filesystem::path& appFolder);

// The "CM" lines of the race's trifecta hits in the trio groups, or the
// result line when no listed trio matches.
void WriteSanrentanHitLines(const PredictionsState& state, const LineSink& out);

}  // namespace konshu
