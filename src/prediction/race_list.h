#pragma once
// The first steps of the prediction run: the code table, whether the week's
// results are final, the three list files, the race list (race keys and list
// items) and the race table RaceInfo. The race files are the next step's.
//
// One row per race. Before the results each race key of data kinds "2" to
// "6" is listed once, at its first record; with the results the races come
// from HRTHISWEEKN.dat in its order, each once at its first payout record
// (a repeated record is passed over and counted). Row i, its detail line and its
// RACEID.txt line come from the last race record whose key is race i's
// (before the results, among kinds "2" to "6"); a listed race without one
// gets no line and an empty row, and no other row moves.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codetable.h"
#include "common/fileresult.h"
#include "common/layout.h"
#include "common/step_inputs.h"
#include "prediction/run_problems.h"
#include "prediction/state.h"

namespace konshu {

inline constexpr const char* kRaceDetailListFile = "RACETHISWEEKNSYOSAI.dat";
inline constexpr const char* kRaceIdListFile = "SOKUDO/RACEID.txt";

// The code names of one race record (texts of the code table, CP932).
struct RaceCodeNames {
  std::string CourseName, RaceTitle, ConditionName, RaceTypeName, GradeName, SurfaceLetter, WeatherName, GoingName;
};
RaceCodeNames RaceCodeNamesOf(const CodeTable& table, const Record& raceRecord);

// RaceInfo columns 0..11 of a race record ("SD" in column 10).
RaceInfoRow RaceDetailRow(const Record& raceRecord, const RaceCodeNames& names);

// The going code of a race: the dirt going for track codes "23" to
// `dirtTop` (text comparison), else the turf going. The race list takes
// "29", the past runs "49".
std::string_view GoingCodeFor(std::string_view trackCode, std::string_view turfGoing, std::string_view dirtGoing,
                              std::string_view dirtTop);

// The list item of a race: date, racecourse code and name, meeting, day,
// race number, "R", 9 blanks (10 with final results) and the race key.
std::string RaceListItem(std::string_view jvRaceId, std::string_view courseName, bool resultsFinal);
// What the list shows of an item: the item up to its "R", without the
// blanks and the race key that follow out of sight.
std::string_view RaceListLabel(std::string_view item);

// The inputs the run as a whole is built from, each at its row: the sorted
// race and runner lists and the code table, which it cannot do without, and
// the payouts, which it may find missing or empty (no payout listed). Every
// record of a week list is of the list's kind (zero bytes are none); a list
// holds many races, so its records name no one owner.
enum PredictionRow : size_t { kRacesRow, kRunnersRow, kPayoutsRow, kCodeTableRow };
const InputTable& PredictionInputs();

// An input of records read once as it streams by, checked as its row
// declares: what became of it, and the bytes of its whole records.
struct StreamedRead {
  ReadResult read = ReadResult::Absent();
  size_t bytes = 0;
};
// Hands every whole record of `input` (a row of records) under the
// application folder to `each` as the file is read, once, a few hundred
// kilobytes at a time: a large list is never held whole. Every record is
// handed over, also one that fails the row's check; the result tells, and
// a step that stops for it has written nothing.
StreamedRead ForEachRecordAsDeclared(const StepInput& input, const std::function<void(std::string_view)>& each);

// The run's inputs that it keeps whole, each read once, as its row
// declares, before the run writes anything. The race and runner lists,
// which hold past seasons too, are read as they stream by: the race list by
// ListRaces, the runner list by the RaceFileBuilder.
struct WeekInputs {
  DeclaredRead payouts;            // HRTHISWEEKN.dat
  DeclaredRead codeTable;          // JRACODE/CodeTable.csv
  std::vector<DeclaredRead> more;  // the rows of ReadWeekInputs' `more`, in their order
};
WeekInputs ReadWeekInputs(const InputTable& more = {});

// The scratch processing's working copy of the race list, which the run may
// do without: race records like the list's. One that is there but cannot be
// read whole is named and gives no cancellation.
const StepInput& SortedRacesCopyInput();

// The race list as the run made it, before anything is written: the lines of
// the three list files, and what the list was made from.
struct RaceList {
  std::string keyLines, detailLines, raceIdLines;
  size_t entryRecords = 0;   // race records of kinds "2" to "6"
  size_t payoutRecords = 0;  // records of HRTHISWEEKN.dat
  std::vector<std::string> payouts;  // those records, read whole (none when they were not)
  // The identities (16 characters) of the cancelled races (records of kind
  // "9") whose race key is not listed, each once, in file order.
  std::vector<std::string> cancelledRaceIds;
  // The race list as it was read: the run checks it with its table.
  StreamedRead races;
};

// Takes the code table and the payouts from `inputs`, reads the race list
// (once, as it streams by), sets ResultsFinal and fills RaceCount,
// RaceKeys, RaceIds, PayoutRecordNos, RaceInfo and List1Items. Reads the
// working copy of the race list, and names it when it is there but cannot
// be read whole. Writes nothing; a race list not read whole is the caller's
// to name (list.races).
RaceList ListRaces(PredictionsState& state, const WeekInputs& inputs, RunProblems& problems);
// Replaces the three list files whole.
void WriteRaceListFiles(const RaceList& list, RunProblems& problems);
// Both, from the inputs as ReadWeekInputs reads them (for the list on its
// own: what became of each input is not noted).
void BuildRaceList(PredictionsState& state, RunProblems& problems);

}  // namespace konshu
