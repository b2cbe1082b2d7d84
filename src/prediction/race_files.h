#pragma once
// The race files RACE\<RaceKey>.dat: one horse race record per runner of a
// listed race, at the record number of its horse number, with this week's
// entry as run 0 and up to 64 earlier runs from the horse's
// extended-structure file; and the emptied value files KAIME\<RaceKey>.dat.
#include <string>
#include <string_view>
#include <vector>

#include "common/codetable.h"
#include "common/layout.h"
#include "common/paths.h"
#include "prediction/run_problems.h"
#include "prediction/state.h"

namespace konshu {

// Run 0 as the runner step writes it from this week's runner record: frame
// number, horse number, pedigree number, horse name and CR LF on a record of
// zero bytes.
Record HorseRecordFromRunner(const Record& runner);

// Completes a horse record from the bytes of its extended-structure file
// (records of 2603 bytes, oldest first): runs 0..64 from the newest record
// back, stopping at a run before January 2011 (or whose year and month are
// not a number); this week's facts from the newest record; the correction
// 0.0. Returns the number of runs copied.
int CompleteHorseRecord(Record& horse, std::string_view exFileBytes);

// RaceInfo column 11 from run 0 of a completed record: weather name and
// going name (dirt going for track codes "23" to "49").
std::string WeatherGoingText(const CodeTable& table, const Record& horse);

// The runner step and the past runs for every listed race: replaces each
// race file whole (a race without runners gets an empty one). A runner whose
// horse number is not 1..18 or whose pedigree number is not 10 digits is not
// written. RaceInfo column 11 is set by every horse that got a run, so the
// race's last such horse decides it. A race without runners and a runner
// without a whole extended-structure file are noted in `problems`. Returns
// the bytes of each race file as written (entry i for race i; empty for a
// race without runners or whose file could not be written).
std::vector<std::string> BuildRaceFiles(PredictionsState& state, const FolderIndex& raceFolder,
                                        RunProblems& problems);

// Starts KAIME\<RaceKey>.dat of every listed race empty in the run's started
// files (the race's steps append to it; it takes its place at the end of the
// run, a file that could not be made is named then).
void EmptyValueFiles(PredictionsState& state, const FolderIndex& kaimeFolder);

// "KAIME\<RaceKey><suffix>.dat", relative to the application folder.
std::string KaimeFileName(std::string_view raceKey, std::string_view suffix);

}  // namespace konshu
