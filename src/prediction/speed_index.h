#pragma once
// Per race: the race's lists sized and emptied, every horse of the race file
// read into the per-horse columns, the race level, the ranking by total
// index, and the horse lines of KAIME\<RaceKey>.dat, KAIME\<RaceKey>SORT.dat
// and KAIME\<RaceKey>LUPSORT.dat.
#include <string>
#include <vector>

#include "common/folderlistings.h"
#include "prediction/run_problems.h"
#include "prediction/state.h"

namespace konshu {

// Fills the per-horse columns of horse h from the record in HorseRecordBuf
// (marks included).
void ReadHorseColumns(PredictionsState& state, int h);

// The estimated last-3F text of a predicted last-3F speed: the time of 600 m
// (track codes "00" to "49") or of 200 m (other codes) in seconds, as
// characters 1-2 of Int(216000 / x) or Int(72000 / x), ".", characters 3-4;
// "0." for a speed of 0.
std::string EstimatedLast3FText(float speed, std::string_view trackCode);

// Ranks horses 1..HorseCount by TotalIndex: SortTotals, SortedHorseLabels
// and PredictedRank.
void RankHorses(PredictionsState& state);

// The lines of horse h: the value line, the sorted list line (15 fields)
// and the last-3F list line (12 fields), without line ends.
std::string ValueLine(const PredictionsState& state, int h);
std::string SortLine(const PredictionsState& state, int h);
std::string LupSortLine(const PredictionsState& state, int h);

// SORT.dat field 15: the last 4 characters of a blank and Int(index x 16.666).
std::string IndexDisplay(float totalIndex);

// The whole stage for race state.CurrentRace, from the bytes of its race
// file as they were built.
void RankRace(PredictionsState& state, const FolderIndex& kaimeFolder, RunProblems& problems,
              std::string_view raceFileBytes);

}  // namespace konshu
