#pragma once
// Step ⑥: the prediction run over every race of the week, and the window
// that shows its race list (YOSOKEKKATHISWEEKNWKT) as plain data.
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/reporter.h"
#include "prediction/run_problems.h"
#include "prediction/state.h"

namespace konshu {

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
  // The race files as the run wrote them (entry i for race i; empty when
  // the file is to be read).
  const std::vector<std::string>& raceFiles;
  RunProblems& problems;
};

// One step of the per-race loop; the stages run in list order for every race.
struct RaceStage {
  const char* name;
  void (*run)(RaceContext&);
};
const std::vector<RaceStage>& RaceStages();

// The status text of a race in Text5: characters 1-8 of the race key, the
// course name, characters 11-12 and "R予想中" (UTF-8).
std::string RaceStatusText(const PredictionsState& state);

struct PredictionsRunResult {
  RunProblems problems;
  // The ranked horses of the first race, as the summary prints them.
  std::vector<std::string> firstRaceLines;
  std::string firstRaceLevel;
  // "予想･結果終了", followed by what was skipped or not written.
  std::string closingText;
};

// The whole run under the application folder: code table, final results,
// list files, race list, race files with past runs, race table, value files,
// then every race through RaceStages(). Writes the per-race status texts
// into Text5; the caller writes the start and closing texts.
PredictionsRunResult RunPredictions(PredictionsState& state, Reporter& reporter);

// The closing text of a run.
std::string PredictionsClosingText(const RunProblems& problems);

// One line per horse of the current race in predicted order: rank, horse
// number, name, total index, the index display, marks 0-4 and the
// estimated time (UTF-8).
std::vector<std::string> RankedHorseLines(const PredictionsState& state);

// A short account of the run for the command line: races listed, whether
// the results are final, the first race's list item and level, its horses
// by predicted rank.
std::vector<std::string> PredictionsSummaryLines(const PredictionsState& state, const PredictionsRunResult& result);

}  // namespace konshu
