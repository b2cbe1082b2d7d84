#pragma once
// The odds tables window QELMW8BODDSN short of painting: its load step turns
// the raw odds files into per-race odds tables in KAIME, one file per race
// and bet type, one value a line (CR LF):
//
//   <RaceKey>SANRENTANODDS.dat  trifecta, 6859 lines, line 361a + 19b + c
//   <RaceKey>SANRENODDS.dat     trio,     6859 lines, a < b < c
//   <RaceKey>UMATANODDS.dat     exacta,   361 lines,  line 19a + b
//   <RaceKey>UMARENODDS.dat     quinella, 361 lines,  a < b
//
// A value is the record's odds in tenths divided by 10 in single precision
// as its shortest text ("123.4", "12", "0"); positions the record does not
// name hold 0.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reporter.h"
#include "common/step_inputs.h"

namespace konshu {

// The odds source of the tables: this week's odds files or the real-time ones.
inline constexpr int16_t kOddsSourceWeek = 0;
inline constexpr int16_t kOddsSourceRealTime = 1;

// The passes in the order they run.
enum OddsPass { kPassTrifecta = 0, kPassTrio, kPassExacta, kPassQuinella, kOddsPassCount };

struct OddsTablesWindowTexts {
  std::string caption;      // "2024.6.29Z"
  std::string closeButton;  // "オッズセット終了"
};
OddsTablesWindowTexts OddsTablesWindowInitialTexts();

// The table file name of a pass for a race, relative to the application folder.
std::string OddsTableFileName(OddsPass pass, std::string_view raceKey);
// The source file of a pass for an odds source.
const char* OddsSourceFileName(OddsPass pass, int16_t oddsSource);

struct OddsTablesResult {
  std::array<int64_t, kOddsPassCount> tables{};  // races whose table was written, per pass
  std::array<int64_t, kOddsPassCount> lines{};   // source lines read per pass
  std::vector<std::string> skippedLines;         // "O6THISWEEKN.dat 3": race key not of 12 digits
  std::vector<std::string> failedFiles;          // table files that could not be written, each once
  std::vector<std::string> unreadSources;        // source files there that could not be read whole: no table written

  // The closing text: none but the end text for a clean run (the job sets
  // the text; the builder its notes).
  ClosingText closing;

  // The closing text names a failure.
  bool Failed() const { return closing.Failed(); }
};

// The window's load step: passes trifecta, trio, exacta, quinella over the
// source files of `oddsSource`. A source file that does not exist gives no
// tables and is not created; one that is there and cannot be read whole
// (a folder, a last line without its line end, a NUL byte, a line that is
// not a record of its pass's kind) is named, and no table is written.
// Each source file is opened and read once.
// The job's inputs: the raw odds files of its source, lines, each an odds
// record of its pass's kind (O6, O5, O4, O2) and each file optional (one
// not there gives no tables of its pass).
InputTable OddsTablesInputs(int16_t oddsSource);

OddsTablesResult OddsTableBuilder(int16_t oddsSource);

// The main window's handler of "オッズ処理" (kOddsSourceWeek, status box
// Text2) or "Ⅳ　速報処理(一括）" (kOddsSourceRealTime, Text3): start text,
// event pump, the window's load step unless the window is already open,
// end text. Returns the load step's result, nullopt when it did not run.
std::optional<OddsTablesResult> RunOddsTablesJob(Reporter& reporter, int16_t oddsSource, bool windowOpen);

// The status box and texts of the handler for an odds source.
struct OddsTablesJobTexts {
  const char* box;
  const char* start;
  const char* end;
};
OddsTablesJobTexts OddsTablesJobTextsFor(int16_t oddsSource);

// summary: lines of a run (tables per bet type).
std::vector<std::string> OddsTablesSummaryLines(const OddsTablesResult& result);

}  // namespace konshu
