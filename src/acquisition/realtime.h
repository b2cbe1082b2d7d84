#pragma once
// Real-time odds and results of the race days, and the two walks over the
// week's race records that the real-time jobs and the scratch processing
// share.
//
//   Ⅱ  FetchRealTimeOdds:    0B30 of the last 97 sorted race records
//                            -> O2RIALTIME.dat, O4..., O5..., O6RIALTIME.dat
//   Ⅲ  FetchRealTimeResults: 0B30 of the last 97 fetched race records -> O1RIALTIME.dat;
//                            0B12 of the last three race dates
//                            -> RARIALTIME.dat, SERIALTIME.dat, HRRIALTIME.dat (appended);
//                            then run 0 of the race files RACE/<RaceKey>.dat
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/jvlink.h"
#include "acquisition/race_file_update.h"
#include "common/fileresult.h"
#include "common/reporter.h"
#include "common/step_inputs.h"

namespace konshu {

// ------------------------------------------------------------ the walks

// The race records the odds walks fetch: the last 97 records of a race
// file (1272-byte records), the last one first, as their 16-character race
// ids (as they stand in the record, checked by the caller), from the
// file's whole records `records`.
std::vector<std::string> LastRaceIdsOf(std::string_view records);

// The race dates (yyyymmdd) of the last records of RATHISWEEKNNEW.dat
// (its whole records `records`), newest first, at most three: the date of
// the last record, then each date where record k - 1 differs from record
// k, for k = n down to n - 96, over the records that exist.
std::vector<std::string> LastRaceDatesOf(std::string_view records);

// ------------------------------------------------------- the inputs

// The real-time record files the day fetch adds to (RA, SE, HR), which a
// job may do without: absent or empty, they hold nothing yet. Ⅲ and the
// scratch processing take them as rows of their own tables.
const InputTable& DayFileInputs();

// Ⅱ's inputs: RATHISWEEKNNEW.dat, which it cannot do without (absent or
// empty, there is no race to fetch, and the odds files would be rewritten
// empty), then the raw odds files O6, O5, O4 and O2RIALTIME.dat, which keep
// the records of a race whose reads fail (absent or empty: none). Each raw
// odds file holds delivered records of its one odds kind, each marked with
// it. Ⅱ reads them all, once each, before it fetches or writes anything.
const InputTable& RealTimeOddsInputs();

// Ⅲ's inputs: RATHISWEEKN.dat (the races of the win odds) and
// RATHISWEEKNNEW.dat (the race dates), neither of which it can do without,
// then the raw win odds file O1RIALTIME.dat (records marked "O1") and the
// day fetch's files, which it may do without. Ⅲ reads them all, once each,
// before it fetches or writes anything; the race files, one per race, are
// each read once when the updates first need them.
const InputTable& RealTimeResultsInputs();

// ------------------------------------------------- the day fetch (0B12)

struct DayFetch {
  std::string date;
  int64_t races = 0, runners = 0, payouts = 0;  // records appended
};

struct DayFetchResult {
  std::vector<DayFetch> days;
  bool error = false;          // a JVInit or JVRead message was shown
  int64_t writeFailures = 0;   // records that could not be appended
  std::vector<std::string> readErrors;  // "yyyymmdd RC=n[ file（reason）]": dates ended by a read error
  std::vector<std::string> damagedDays;  // "0B12/yyyymmdd（壊れたレコード RA 1件）": days with records not whole
  std::vector<std::string> unreadFiles;  // real-time files there before that could not be read whole
  std::vector<std::string> failedFiles;  // real-time files that could not be replaced, with the reason
  bool replaced = true;                  // false: the real-time files stay as they were
};

// The notes of a day fetch: the message it showed (told), the dates a read
// error ended and the records not written.
void NoteDayFetch(Notes& notes, const DayFetchResult& r);

// For each date, newest first: JVInit, real-time open "0B12" with the date,
// reads until the day is done, close. RA, SE and HR records are copied to
// their stored form and added to RARIALTIME.dat, SERIALTIME.dat and
// HRRIALTIME.dat. -1 reads on; 0 and -203 end the date; any other negative
// result ends the date too, with "JVReadエラー。 RC=" & value once per call.
// The files are replaced whole at the end, and only when every date was
// read whole (no read error, no record cut or of the wrong length) and the
// files there before were read whole (each once, as its row of
// DayFileInputs() declares, before anything is fetched): else they stay as
// they were. `held`, when given, takes what the three files hold once
// replaced (RA, SE, HR; empty for a file that is not there), so that a
// caller that works from them next never opens them again.
DayFetchResult FetchRaceDays(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                             const std::vector<std::string>& dates, std::array<std::string, 3>* held = nullptr);

// ----------------------------------------------- the race fetch (0B30)

struct RaceOddsFetchResult {
  int64_t races = 0;           // races opened
  int64_t badIds = 0;          // records whose race id is not of 16 digits: not opened
  int64_t readErrors = 0;      // reads that ended a race with an error result
  int64_t writeFailures = 0;
  std::vector<std::string> files;   // the raw files written
  std::vector<int64_t> lines;       // lines per file
  bool initError = false;
  std::vector<std::string> failedRaces;  // "0B30/<race id>（reason）": races that gave none of their records
  std::string unreadInput;               // the race file that could not be read whole, with the reason
  std::vector<std::string> failedFiles;  // raw files that could not be made or put in place, with the reason
  ClosingText closing;  // Ⅱ's Text1 at the end

  // A message or the closing text reported a failure.
  bool Failed() const { return closing.Failed(); }
};

// The menu QELP2RIALTIME.
struct RealTimeMenuTexts {
  std::string caption;     // "速報 Ver.2024.7.8"
  std::string oddsButton;  // Command1 "Ⅱ　速報オッズ情報"
  std::string resultsButton;  // Command2 "Ⅲ　速報着順等情報"
  std::string settingsButton; // Command3 "設定ODDS"
  std::string text1;       // "Text1"
};
RealTimeMenuTexts RealTimeMenuInitialTexts();

// The results window QELHRRIALTIME.
struct RealTimeResultsWindowTexts {
  std::string caption;      // "2024.6.29Z"
  std::string label;        // "速報払戻・単勝･着順取得"
  std::string closeButton;  // "速報払戻単勝着順所得完了"
};
RealTimeResultsWindowTexts RealTimeResultsWindowInitialTexts();

// The words the closing texts of Ⅱ and Ⅲ in the menu's Text1 start with.
inline constexpr std::string_view kRealTimeOddsEndText = "速報オッズ取得完了";
inline constexpr std::string_view kRealTimeResultsEndText = "速報払戻等取得及び処理完了";

// Ⅱ: the menu's Command1. Status in "Text1".
RaceOddsFetchResult FetchRealTimeOdds(JvLink& jv, Reporter& reporter, std::string_view softwareId);

struct RealTimeResults {
  RaceOddsFetchResult winOdds;  // the O1 fetch
  DayFetchResult days;
  RaceFileUpdateResult raceFiles;   // the race-file updates
  bool raceFilesUpdated = false;     // false when no race-file layout was given, or the updates were left out
  std::vector<std::string> unreadInputs;  // race files that could not be read whole: nothing was fetched
  ClosingText closing;               // Text1 at the end

  // A message or the closing text reported a failure.
  bool Failed() const { return closing.Failed(); }
};

// Ⅲ's window load step: the O1 fetch, the day fetch and, given run 0's
// fields of the race files, the race-file updates.
RealTimeResults FetchRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                     const RunZeroFields* raceFileFields = nullptr);

// The menu's handler of Command2: start text, event pump, the results
// window's load step unless the window is open, end text ("Text1").
// Returns whether the load step ran, with its result in `out`.
bool ShowRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId, bool windowOpen,
                         RealTimeResults* out, const RunZeroFields* raceFileFields = nullptr);

// summary: lines.
std::vector<std::string> RealTimeOddsSummaryLines(const RaceOddsFetchResult& r);
std::vector<std::string> DayFetchSummaryLines(const DayFetchResult& r);
std::vector<std::string> RealTimeResultsSummaryLines(const RealTimeResults& r);

}  // namespace konshu
