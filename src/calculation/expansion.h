#pragma once
// Step ⑤ of the week, run from the extended-structure window: this week's
// dams and horses cut out of two shipped statistics files into the weekly
// subsets, every horse's extended-structure file made anew, built and
// calculated. Also the window's controls and texts, as plain data the window
// renders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "calculation/build.h"
#include "calculation/passes.h"
#include "common/replacefile.h"
#include "common/reporter.h"
#include "common/step_inputs.h"

namespace konshu {

// ---- The window ------------------------------------------------------------

// One control of the window: name, kind ("button", "label", "progress",
// "text" for a multi-line text box, "line" for a one-line text box), place
// and size in twips, and its caption or first text.
struct WindowControlSpec {
  std::string name;
  std::string kind;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string caption;
};

struct ExpansionWindowSpec {
  std::string name;     // "QELMW8BEXPDTHISWEEKNWKT"
  std::string caption;  // "拡大構造体展開　Ver.2026.5.18WKT"
  int clientWidth = 0;   // twips
  int clientHeight = 0;  // twips
  std::vector<WindowControlSpec> controls;  // Command3, Label2, ProgressBar1, Text1, Command1, ...
  int progressMaximum = 100;                // every bar runs from 0 to 100
};

const ExpansionWindowSpec& ExpansionWindow();

// The status texts of step ⑤ (Text3).
inline constexpr const char* kExpansionStatusBox = "Text3";
inline constexpr const char* kExpansionStartText = "計算を開始しました。標準で約10分かります。。。。。。";
inline constexpr const char* kExpansionEndText = "計算終了";

// ---- The job ---------------------------------------------------------------

struct ExpansionResult {
  bool damListFound = false;    // HAHAHANNUMTHISWEEKN.dat could be read
  bool horseListFound = false;  // KETTONUMTHISWEEKN.dat could be read
  bool horseListEmpty = false;  // it holds no horse, while step 2's sorted files name horses
  // The inputs the whole job is built from that were not read whole (the
  // horse list, the week's masters and races, the shipped statistics and
  // master files, a factor-weight file that is there), each named with why:
  // the job then wrote nothing.
  std::vector<std::string> unreadInputs;
  // The dam list, when it is there but was not read whole, named with why:
  // the dam subset then stays as it was.
  std::string unreadDamList;
  int64_t dams = 0;             // values of the dam list
  int64_t damSubsetRecords = 0;    // records written to HAHAUMATHISWEEK.dat (-1: left as it was)
  int64_t horseSubsetRecords = 0;  // records written to KYOSOBATHISWEEK.dat (-1: left as it was)
  std::vector<std::string> weekHorseList;  // the horses, in list order
  BuildSummary build;
  FactorSummary factors;
  // Files other than the horses' that could not be written.
  std::vector<std::string> failedFiles;
  // The horses that failed anywhere in the job, each once, in list order.
  std::vector<std::string> failedHorses;
  ClosingText closing;  // Text3 at the end

  // The closing text names a failure.
  bool Failed() const { return closing.Failed(); }
};

// The records of a statistics file holding `full` (records of `length`
// bytes) whose key (the first 10 bytes) is in `keys`, in file order: the
// weekly subset's whole contents. A record whose key occurs twice in `keys`
// is taken twice. `records` takes their number.
std::string StatsSubset(std::string_view full, int length, const std::vector<std::string>& keys, int64_t& records);

// The inputs of the whole job: the horse list (empty: no horse to build)
// and the dam list (optional: without it the dam subset stays as it was),
// read first; then, for a week with horses, the week's masters and races and
// the shipped statistics and master files (records; each may be empty) and
// the factor-weight files (optional), all read and checked before anything
// is written, and computed from as read. Each horse's runner file is the
// input of that horse alone, read once by the build.
const InputTable& ExpansionInputs();

// The whole step ⑤ under the application folder `folder`: start text, the
// dam subset, the empty extended-structure files, the horse subset, the build,
// the three passes and the closing text: exactly "計算終了" when nothing
// failed, otherwise followed by notes of what failed: the horse list when it
// cannot be read or is empty while step 2 found horses, the horses that
// failed (the first few named), the missing shipped statistics files, the
// factor-weight faults and the files that could not be written. Every file
// the job rewrites is replaced whole.
ExpansionResult CalculateExtendedStructures(const std::filesystem::path& folder, Reporter& reporter);
// The same under AppFolder::Get().
ExpansionResult CalculateExtendedStructures(Reporter& reporter);

// ---- A short account of the result, for the command line --------------------

struct WeekEntryIndex {
  std::string raceId;      // JvRaceId of this week's entry (16 characters)
  std::string umaban;      // horse number
  std::string pedigreeNo;
  float index = 0.0f;      // SpeedValue(6) of the last record
  bool recomputed = true;  // false: the horse failed, its file holds no index of this run
};

// This week's entries of a run (the last record of each horse's runner file
// the build used) of the first race of the week (the smallest race id among
// them), ordered by horse number, each with the index of the last record the
// run wrote to its extended-structure file. The week is the entries' last
// race day and the five days before it: a last record older than that (a
// horse scratched from its race, or whose race was cancelled) is no entry of
// the week. A horse that failed, or whose last record written is of another
// race, is marked as not recomputed. Taken from what the run kept: no file
// is read again.
std::vector<WeekEntryIndex> FirstRaceIndexes(const ExpansionResult& result);

// Lines such as "horses: 312, runs computed: 1180" and one line per horse of
// the first race with its index, or "not recomputed" for a horse that failed.
std::vector<std::string> ExpansionSummaryLines(const ExpansionResult& result);

}  // namespace konshu
