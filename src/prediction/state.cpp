/*
 * Resets the prediction state at the start of each race: StartRace sizes the per-race lists and
 * empties the per-horse-number tables before any horse is read.
 */
#include "prediction/state.h"

namespace konshu {

void StartRace(PredictionsState& state, int horses) {
  // A negative count counts as zero; the extra entry is the unused index 0. Worked: 3 horses give
  // lists of 4 entries, 0..3.
  const size_t size = static_cast<size_t>(horses < 0 ? 0 : horses) + 1;
  state.HorseCount = horses < 0 ? 0 : horses;
  for (std::vector<float>* list : {&state.BaseIndex, &state.IndexCorrection, &state.TotalIndex, &state.SortTotals,
                                   &state.HorseActualSoha})
    list->assign(size, 0.0f);
  for (std::vector<std::string>* list :
       {&state.SortedHorseLabels, &state.HorseFrameNo, &state.HorseName, &state.HorseCarriedWeight,
        &state.HorseJockey, &state.HorseTrainer, &state.HorseSex, &state.HorseAge, &state.HorseEstTime,
        &state.HorseActualTime, &state.HorseActualLast3F, &state.HorseEstLast3F})
    list->assign(size, std::string());
  state.ReliabilityMarks.assign(size, {});
  // These fixed 19-entry tables are emptied but keep their size.
  for (HorseNumberTable* table : {&state.PredictedRank, &state.HorseArrival, &state.HorsePopularity,
                                  &state.HorseFinishTop5, &state.HorseNoAtRank})
    table->fill(std::string());
}

}  // namespace konshu
