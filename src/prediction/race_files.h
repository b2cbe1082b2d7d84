#pragma once
// The race files RACE\<RaceKey>.dat: one horse race record per runner of a
// listed race, at the record number of its horse number, with this week's
// entry as run 0 and up to 64 earlier runs from the horse's
// extended-structure file; and the emptied value files KAIME\<RaceKey>.dat.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codetable.h"
#include "common/layout.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "prediction/race_list.h"
#include "prediction/run_problems.h"
#include "prediction/state.h"

namespace konshu {

// Run 0 as the runner step writes it from this week's runner record: frame
// number, horse number, pedigree number, horse name and CR LF on a record of
// zero bytes.
Record HorseRecordFromRunner(const Record& runner);
// The same in a horse record that exists.
void StartHorseRecord(const Record& runner, Record& horse);

// Completes a horse record from the bytes of its extended-structure file
// (records of 2603 bytes, oldest first): runs 0..64 from the newest record
// back, stopping at a run before January 2011 (or whose year and month are
// not a number); this week's facts from the newest record; the correction
// 0.0. Returns the number of runs copied.
int CompleteHorseRecord(Record& horse, std::string_view exFileBytes);

// RaceInfo column 11 from run 0 of a completed record: weather name and
// going name (dirt going for track codes "23" to "49").
std::string WeatherGoingText(const CodeTable& table, const Record& horse);

// The runner step and the past runs, one race at a time: the runners of the
// listed races are taken from the runner file once, then each race file is
// built and written whole in buffers kept from race to race, so that memory
// does not grow with the week. A runner whose horse number is not 1..18 or
// whose pedigree number is not 10 digits is not written. RaceInfo column 11
// is set by every horse that got a run, so the race's last such horse
// decides it.
class RaceFileBuilder {
 public:
  // Reads the runner file once, as it streams by, and keeps the runners of
  // the listed races: names the runners it cannot write and leaves the last
  // runner record it takes in SeRecordBuf. A runner file not read whole is
  // the caller's to name (runnerRead()), before anything is written.
  RaceFileBuilder(PredictionsState& state, RunProblems& problems);
  const StreamedRead& runnerRead() const { return runnerRead_; }

  // Builds the file of race i and replaces it whole (a horse number without
  // a runner below the highest is a record of zero bytes; a race without
  // runners gets an empty file). A race without runners, a runner without
  // a whole extended-structure file and a file that cannot be written are
  // noted in `problems`. Returns the file's bytes as built, whether or not
  // they could be written, valid until the next call; none when an
  // extended-structure file is there but the system could not read it (no
  // descriptor left, refused, a read error): then the file is named with
  // the reason, the race noted as the one the run stopped at, and nothing
  // is written.
  const std::string* Build(int i, const FolderIndex& raceFolder, RunProblems& problems);
  // Whether any listed race has a runner to write.
  bool AnyRunner() const { return !runners_.empty(); }

 private:
  static constexpr int32_t kNoRunner = -1;
  PredictionsState& state_;
  StreamedRead runnerRead_;
  // The runner records of the listed races, back to back, and for each race
  // and horse number the place of its runner's record.
  std::string runners_;
  std::vector<std::array<int32_t, kMaxHorseNumber + 1>> runnerOf_;
  FolderIndex exFolder_;
  ReadBuffer ex_;
  Record runner_;
  Record horse_;
  std::string raceBytes_;
};

// Every listed race's file through a RaceFileBuilder, up to a race that
// stops.
void BuildRaceFiles(PredictionsState& state, const FolderIndex& raceFolder, RunProblems& problems);

// Starts KAIME\<RaceKey>.dat of every listed race empty in the run's started
// files (the race's steps append to it; it takes its place at the end of the
// run, a file that could not be made is named then).
void EmptyValueFiles(PredictionsState& state, const FolderIndex& kaimeFolder);

// "KAIME/<RaceKey><suffix>.dat", relative to the application folder, as the
// closing text names it.
std::string KaimeFileName(std::string_view raceKey, std::string_view suffix);

}  // namespace konshu
