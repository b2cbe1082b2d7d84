#pragma once
// The real-time results' updates of the race files RACE/<RaceKey>.dat: run 0
// (this week's entry) of each horse takes the arrival order, popularity,
// win odds, run time and last-3F time of its real-time runner record
// (SERIALTIME.dat), then the popularity and win odds of the real-time win
// odds (O1RIALTIME.dat), which so win over the runner records'.
//
// Only an existing record whose run-0 horse number equals the runner's is
// updated; a missing race file, a record never written (zero bytes) or one
// of another horse is counted and left as it is. Each race file is read
// once and its changed records are written back whole.
#include <cstdint>
#include <string>
#include <vector>

#include "common/layout.h"

namespace konshu {

// Run 0's fields of the race file's record, as its layout places them.
struct RunZeroFields {
  int recordLength = 0;
  Field umaban, arrivalOrder, tanshoNinki, tanshoOdds, sohaTime, last3F;
};

// Run 0's fields and the record length of the horse race record's layout.
RunZeroFields RaceFileRunZeroFields();

struct RaceFileUpdateResult {
  int64_t runnerUpdates = 0;   // records rewritten from runner records
  int64_t oddsUpdates = 0;     // records rewritten from win-odds entries
  int64_t missingRaceFiles = 0;  // runners or odds lines whose race has no race file
  int64_t unmatched = 0;       // no such record, a gap record, or another horse's
  std::vector<std::string> failedFiles;
  // Race files, or the real-time files read, that could not be read whole,
  // as "RACE/<race key>.dat（reason）": a race file named is left as it is;
  // a real-time file named stops the updates before any race file changes.
  std::vector<std::string> unreadFiles;
};

RaceFileUpdateResult UpdateRaceFilesFromRealTime(const RunZeroFields& fields);

}  // namespace konshu
