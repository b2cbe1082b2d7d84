#pragma once
// Step ⑥: the prediction run over every race of the week, and the window
// that shows its race list (YOSOKEKKATHISWEEKNWKT) as plain data.
#include <string>
#include <vector>

#include "common/folderlistings.h"
#include "common/reporter.h"
#include "common/step_inputs.h"
#include "prediction/run_problems.h"
#include "prediction/state.h"
#include "prediction/writer_slots.h"

namespace konshu {

class RaceFileBuilder;

// ---- The main window's texts of step ⑥ (Text5) ------------------------------

inline constexpr const char* kPredictionsStatusBox = "Text5";
inline constexpr const char* kPredictionsStartText =
    "予想･結果を開始しました。しばらくお待ちください。。数分かかります。";
inline constexpr const char* kPredictionsEndText = "予想･結果終了";

// ---- The predictions window --------------------------------------------------

struct PredictionsWindowSpec {
  std::string name;     // "YOSOKEKKATHISWEEKNWKT"
  std::string caption;  // "予想・結果  Ver.2026.5.18WKT"
  int width = 0;        // twips
  int height = 0;
  int listLeft = 0, listTop = 0, listWidth = 0, listHeight = 0;  // List1
};
const PredictionsWindowSpec& PredictionsWindow();

// ---- The run -------------------------------------------------------------------

// What the stages of one race share besides the window state.
struct RaceContext {
  PredictionsState& state;
  Reporter& reporter;
  const FolderIndex& raceFolder;   // RACE
  const FolderIndex& kaimeFolder;  // KAIME
  const std::vector<std::string>& payouts;  // the records of HRTHISWEEKN.dat
  // Builds each race's file before the race is ranked; what it could not
  // write goes to the closing text ahead of every file after the race
  // list's.
  RaceFileBuilder& raceFiles;
  RunProblems& raceFileProblems;
  RunProblems& problems;
  const WriterSlots& writers;  // the per-race writers, slots 1 to 11
  const std::filesystem::path& appFolder;
  // The current race's file as it was built (written or not); the race is
  // ranked from these bytes.
  const std::string* raceFile = nullptr;
  // The run stopped at the current race (an input of it the system could
  // not read): no later stage of it, nor a later race, runs.
  bool stopped = false;
};

// One step of the per-race loop; the stages run in list order for every race.
struct RaceStage {
  const char* name;
  void (*run)(RaceContext&);
};
const std::vector<RaceStage>& RaceStages();

// What the bet stages read of the current race.
BetRaceInput CurrentBetRace(const PredictionsState& state, const std::filesystem::path& appFolder);

struct PredictionsRunResult {
  RunProblems problems;
  // The ranked horses of the first race, as the summary prints them.
  std::vector<std::string> firstRaceLines;
  std::string firstRaceLevel;
  // The three best labels of the first race's four sorted lists, one line
  // per list.
  std::vector<std::string> firstRaceBestBets;
  // With final results: the lines of the first venue-day's kaitekiPC.txt
  // (UTF-8) as the run left it.
  std::vector<std::string> firstDayKindRateLines;
  // "予想･結果終了", followed by what was skipped or not written.
  ClosingText closing;
  // Something was skipped or not written: the closing text names it.
  bool Failed() const { return closing.Failed(); }
};

// The whole run under the application folder: its inputs (PredictionInputs()
// and the writers' optional inputs) read once each and checked (one that
// stops it leaves every file as it was), code table, final results,
// list files, race list, race files with past runs, race table, value files,
// then every race through RaceStages(): payout record, venue-day start,
// ranking, the four bet stages, the writers in `writers` (an empty slot is
// skipped; one that throws is abandoned and named in the closing text) and,
// with final results, the venue-day tables. A race stopped by an input the
// system could not read ends the run there: the earlier races' own files
// stay written, the files gathered over the races stay as they were.
// Writes the per-race status texts into Text5; the caller writes the start
// and closing texts.
PredictionsRunResult RunPredictions(PredictionsState& state, Reporter& reporter, const WriterSlots& writers);

// The closing text of a run.
ClosingText PredictionsClosingText(const RunProblems& problems);

// One line per horse of the current race in predicted order: rank, horse
// number, name, total index, the index display, marks 0-4 and the
// estimated time (UTF-8).
std::vector<std::string> RankedHorseLines(const PredictionsState& state);

// A short account of the run for the command line: races listed, whether
// the results are final, the first race's list item and level, its horses
// by predicted rank.
std::vector<std::string> PredictionsSummaryLines(const PredictionsState& state, const PredictionsRunResult& result);

}  // namespace konshu
