#pragma once
// What a prediction run passed over or could not write; the closing text
// names each.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"
#include "prediction/started_files.h"

namespace konshu {

struct RunProblems {
  std::vector<std::string> skippedRaceKeys;    // race keys that are not 12 digits (their races are not listed)
  // Race keys of payout records after the first of their race, one per
  // record: passed over, the race listed and ranked once at its first.
  std::vector<std::string> repeatedPayouts;
  std::vector<std::string> unwrittenRunners;   // "<RaceKey>/<horse number>/<pedigree number>" of runners not written
  std::vector<std::string> failedFiles;        // files that could not be written, relative to the application folder
  std::vector<std::string> failedWriters;      // "<RaceKey>/<writer>" of per-race writers abandoned on an error
  // Inputs that were missing or short (names in UTF-8):
  std::vector<std::string> cutWeekFiles;        // week lists whose length is not a whole number of records
  std::vector<std::string> emptyWeekFiles;      // a race or runner list that is missing or empty
  std::vector<std::string> racesWithoutRunners; // "<RaceKey>" of listed races that got no runner
  std::vector<std::string> runnersWithoutPast;  // "<RaceKey>/<horse number>": extended-structure file missing, cut, or holding values that are no numbers
  std::vector<std::string> unnamedCourses;      // racecourse codes the code table gives no name for
  std::vector<std::string> utf8CodeTables;      // a code table read that was saved as UTF-8, not CP932
  // Inputs that could not be read for another reason than their absence,
  // each "<name>（<reason>）" (UTF-8).
  std::vector<std::string> unreadFiles;
  // An input the run cannot do without could not be read, or one could not
  // be opened for want of file descriptors: a run that finds this before it
  // writes stops there.
  bool unreadInputStops = false;
  // Why the run lists no race although its week list holds records (UTF-8);
  // empty when it lists races.
  std::string noRaceListed;
  // Files of cancelled races made by an earlier run that could not be
  // removed, relative to the application folder (CP932).
  std::vector<std::string> unremovedFiles;
  // The run stopped before it wrote anything: its inputs leave nothing to
  // compute, and the previous run's files stay as they are.
  bool stoppedBeforeWriting = false;

  bool Empty() const {
    return skippedRaceKeys.empty() && repeatedPayouts.empty() && unwrittenRunners.empty() && failedFiles.empty() && failedWriters.empty() &&
           cutWeekFiles.empty() && emptyWeekFiles.empty() && racesWithoutRunners.empty() &&
           runnersWithoutPast.empty() && unreadFiles.empty() && unnamedCourses.empty() && utf8CodeTables.empty() && noRaceListed.empty() &&
           unremovedFiles.empty() && !stoppedBeforeWriting;
  }
};

// Notes `name` (a file's name relative to the application folder, CP932)
// among the files that could not be written, once.
void NoteFailedFile(RunProblems& problems, std::string name);

// Notes the input `name` (UTF-8) when it could not be read for another
// reason than its absence (`error` is the system's error number; 0 and
// ENOENT note nothing). `needed`: the run computes nothing without it.
void NoteUnreadInput(RunProblems& problems, std::string_view name, int error, bool needed = false);
// The same for an input read through the shared reader: one not read whole
// is noted with why (a folder as a folder, a cut file as cut); an absent one
// only when `needed` (the run computes nothing without it, and then stops).
void NoteUnreadInput(RunProblems& problems, std::string_view name, const ReadResult& read, bool needed = false);

// Replaces the file `path` whole with `bytes`; on failure the old file stays,
// `name` is noted and the result is false.
bool WriteRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                  RunProblems& problems);
// Appends `bytes` to the new contents of the file `path` gathered in
// `started`, noting `name` on failure.
void AppendRunFile(StartedFiles& started, const std::filesystem::path& path, std::string_view bytes,
                   std::string_view name, RunProblems& problems);

}  // namespace konshu
