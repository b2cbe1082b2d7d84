#pragma once
// The real-time results' updates of the race files RACE/<RaceKey>.dat: run 0
// (this week's entry) of each horse takes the arrival order, popularity,
// win odds, run time and last-3F time of its real-time runner record, then
// the popularity and win odds of the real-time win odds, which so win over
// the runner records'. Both come from what the real-time job built in
// memory (the runner records as SERIALTIME.dat now holds them, the win odds
// as O1RIALTIME.dat now holds them), never read again from the files.
//
// Only an existing record whose run-0 horse number equals the runner's is
// updated; a missing race file, a record never written (zero bytes) or one
// of another horse is counted and left as it is. Each race file is read
// once, checked whole as its race's (CheckRaceFile), and its changed records
// are written back whole; one that is not its race's whole is named and left
// as it is, and the other races go on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"
#include "common/layout.h"

namespace konshu {

// Run 0's fields of the race file's record, as its layout places them.
struct RunZeroFields {
  int recordLength = 0;
  Field umaban, arrivalOrder, tanshoNinki, tanshoOdds, sohaTime, last3F;
};

// Run 0's fields and the record length of the horse race record's layout.
RunZeroFields RaceFileRunZeroFields();

// What marks a record of the race file of race `raceKey` (12 characters:
// year, month-day, racecourse, race number) as that race's: run 0's race id
// (RunRaceId[0], this week's entry) holds the key's year, month-day and
// racecourse in its first ten bytes and its race number in its last two
// (between them stand the meeting and its day, which the key leaves out).
// The layout has no record-kind bytes of its own: a record that starts
// with a zero byte is of no kind. The marks view `raceKey`, which must
// outlive them.
struct RaceFileMarks {
  RecordMarks dayAndCourse;  // year, month-day, racecourse
  RecordMarks raceNo;        // race number
};
RaceFileMarks RaceFileMarksOf(std::string_view raceKey);

// Whether `bytes` are the whole race file of race `raceKey`: whole records
// of the horse race record's length, each either the race's (its marks, as
// RaceFileMarksOf gives them) ending in CR LF, a runner without past runs,
// or a gap. A gap is a record the prediction run never wrote (a horse
// number missing below the highest): zero bytes from end to end, and
// nothing else. A runner without past runs is one the prediction run wrote
// from its runner record alone (its extended-structure file missing or
// damaged): zero bytes in run 0's race id, run 0's frame, horse and
// pedigree numbers in digits, the horse number that of its place, and
// CR LF. Any other record with zero bytes where it starts is of no kind. A
// partial record is told first, then the first record that fails: of no
// kind, not ended in CR LF, or another race's (or another place's).
ReadResult CheckRaceFile(std::string_view bytes, std::string_view raceKey);

struct RaceFileUpdateResult {
  int64_t runnerUpdates = 0;   // records rewritten from runner records
  int64_t oddsUpdates = 0;     // records rewritten from win-odds entries
  int64_t missingRaceFiles = 0;  // runners or odds lines whose race has no race file
  int64_t unmatched = 0;       // no such record, a gap record, or another horse's
  std::vector<std::string> failedFiles;
  // Race files that could not be read whole, or are not their race's
  // whole, as "RACE/<race key>.dat（reason）": each is left as it is.
  std::vector<std::string> unreadFiles;
};

// `runners`: runner records (RaceRunnerRecord, stored form), from the
// first; `winOdds`: win odds records (WinPlaceOddsRecord as delivered,
// each ending in CR LF), in order. Both whole, as the real-time job built
// them.
RaceFileUpdateResult UpdateRaceFilesFromRealTime(const RunZeroFields& fields, std::string_view runners,
                                                 std::string_view winOdds);

}  // namespace konshu
