#pragma once
// Line builders that several day sheets share: the race lines, the column
// titles and horse lines of the hit-record family, the payout lines, and the
// horses in predicted order. Lines are CP932 in the quoted form, without
// their line end.
#include <functional>
#include <string>

#include "prediction/state.h"
#include "sheets/line_sink.h"

namespace konshu {

// Run 0's registered-runner count of the race (two characters as recorded);
// blank when the race has no horse records.
std::string RegisteredCountText(const PredictionsState& state);
// The registered-runner count as a number; blank and anything that is not a
// whole number read 0.
int64_t RegisteredCount(const PredictionsState& state);
// The race's RaceLevel (RaceInfo column 10) as a number; " 5" reads 5, a
// text that is not a number ("SD") reads 0.
int64_t RaceLevelNumber(const PredictionsState& state);

// True for a hurdle track: run 0's track code outside "00".."49" (a race
// without horse records counts as hurdle).
bool IsJumpTrack(const PredictionsState& state);

// "RC" layout A (the hit record's): race number, start time, two-digit
// race number, "", the title (the race name, or race type and condition
// when it has none), type and condition, grade, surface, distance, level,
// weather and going.
std::string RaceLineA(const PredictionsState& state);
// "RC" layout B (the race-card sheet's): columns 1 to 11 of the race's row
// as held, and with final results a thirteenth field "".
std::string RaceLineB(const PredictionsState& state);

// The horse lines of the hit-record family. `full` lines carry the trainer
// and the last-3F (or hurdle 1F) columns; the others stop at the times.
struct HorseColumns {
  const char* rank;    // "n" or "連番"
  const char* frame;   // "w" or "枠番"
  const char* horse;   // "馬" or "馬番"
  const char* predicted;  // "予" or "予順"
  const char* popularity;  // "人" or "人気"
  const char* arrival;     // "入" or "入線"
  bool full;
};
inline constexpr HorseColumns kCodeColumns{"n", "w", "馬", "予", "人", "入", true};
inline constexpr HorseColumns kWordColumns{"連番", "枠番", "馬番", "予順", "人気", "入線", true};
inline constexpr HorseColumns kPcColumns{"n", "w", "馬", "予", "人", "入", false};

// "RR" and the column titles; with final results the popularity, arrival
// and actual columns.
std::string HorseColumnLine(const HorseColumns& columns, bool final, bool jump);
// "HS": rank r, then horse h's frame, number, predicted rank, (popularity,
// arrival), sex, age, name (9 characters), weight, jockey (4), (trainer:
// 3, or 4 with final results), estimated time, (actual time), (estimated
// and actual last 3F).
std::string RankedHorseLine(const PredictionsState& state, int rank, int h, bool final, bool full);

// Calls `line(r, h)` for the horses in predicted order: for each rank r from
// 1 to HorseCount, each horse h (ascending) whose PredictedRank reads r.
// Throws DaySheetError for more than 18 horses.
void ForHorsesInPredictedOrder(const PredictionsState& state, const std::function<void(int rank, int h)>& line);

// "KK" 1 to 5 and "KS" 1, 2 (and 3 when the first trifecta combination is
// not 0) from the payout record in hand.
void WritePayoutLines(const PredictionsState& state, const LineSink& out);

}  // namespace konshu
