#pragma once
// Races for the export writers, built on the sheets' hand-built race
// (horses 3, 1, 5, 2, 4 in predicted order; see sheets/sheet_race.h).
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/horserecord.h"
#include "prediction/state.h"
#include "sheets/sheet_race.h"

namespace konshu::exporttest {

// Sets the registered-runner count and RaceLevel of the current race.
inline void SetCountAndLevel(PredictionsState& state, const std::string& registered, const std::string& level) {
  state.HorseRecordBuf.Set(HorseRaceRecordLayout().At("RunRegisteredCount", 0), registered);
  state.RaceInfo[static_cast<size_t>(state.CurrentRace)][kInfoRaceLevel] = level;
}

// The current race re-ranked: `sorted[r - 1]` is the horse number at rank r;
// HorseCount is the highest horse number given.
inline void Rerank(PredictionsState& state, const std::vector<int>& sorted) {
  int highest = 0;
  for (int h : sorted) highest = std::max(highest, h);
  state.HorseCount = highest;
  state.SortedHorseLabels.assign(static_cast<size_t>(highest) + 1, "");
  state.PredictedRank.fill("");
  for (size_t r = 1; r <= sorted.size(); ++r) {
    const int h = sorted[r - 1];
    state.SortedHorseLabels[r] = (h < 10 ? "0" : "") + std::to_string(h);
    state.PredictedRank[static_cast<size_t>(h)] = (r < 10 ? " " : "") + std::to_string(r);
  }
}

// The finishing places ("01".."05", "**") of ranks 1, 2, ... of the race.
inline void PlacesByRank(PredictionsState& state, const std::vector<std::string>& places) {
  state.HorseFinishTop5.fill("**");
  for (size_t r = 1; r <= places.size(); ++r)
    state.HorseFinishTop5[static_cast<size_t>(std::stoi(state.SortedHorseLabels[r]))] = places[r - 1];
}

}  // namespace konshu::exporttest
