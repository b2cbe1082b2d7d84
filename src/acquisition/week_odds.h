#pragma once
// The week odds window QELFOTHISWEEKNWKT short of painting: this week's odds
// through the data-service client into the raw odds files, one per bet type.
//
//   "今週のオッズ"  -> O2THISWEEKN.dat, O4THISWEEKN.dat, O5THISWEEKN.dat
//   "今週の3連単"   -> O6THISWEEKN.dat
//
// Each button renews only its own files, and only after a fetch without an
// error: a failed fetch leaves the last odds as they were, and one whose
// data set does not open (no replay root, say) makes no file at all.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/fetch_week.h"
#include "acquisition/jvlink.h"
#include "common/reporter.h"

namespace konshu {

struct WeekOddsWindowTexts {
  std::string caption;   // "今週のオッズ Ver.2024.8.12A"
  std::string settings;  // Command1 "設定ＯＤＤＳ"
  std::string odds;      // Command2 "今週のオッズ"
  std::string trifecta;  // Command3 "今週の3連単"
  std::string text1;     // "Text1"
};
WeekOddsWindowTexts WeekOddsWindowInitialTexts();

inline constexpr std::string_view kWeekOddsEndText = "オッズ取得完了";
inline constexpr std::string_view kWeekTrifectaEndText = "3連単オッズ取得完了";

// The note that follows the end text when the fetched odds did not take
// the odds files' place (an error message was shown, or records could not
// be written): the files hold the last odds as they were.
inline constexpr std::string_view kWeekOddsKeptNote = "取得できなかったためオッズファイルは前回のままです";

// Records of the odds data set whose kind is none of the odds kinds (O1 to
// O6), counted per kind as it stood (printable ASCII as it is, anything
// else in hexadecimal).
class UnknownKindTally {
 public:
  void Count(std::string_view record);
  int64_t total() const { return kinds_.total(); }
  // Nothing when nothing was counted; otherwise the note
  // "（種類の分からないレコード X9 2件）" of rank `rank`.
  void AddNote(Notes& notes, int rank) const;

 private:
  KindCounts kinds_;
};

struct WeekOddsResult {
  bool error = false;                     // an error message was shown, or the download was given up
  std::vector<std::string> files;         // the button's raw files
  std::vector<int64_t> lines;             // lines fetched per file
  std::vector<int64_t> linesInPlace;      // lines of each file in place after the job; -1: no file
  int64_t writeFailures = 0;              // records that could not be written
  DamagedRecordTally damaged;             // odds records cut or of the wrong length: not taken in
  UnknownKindTally unknownKinds;          // records of no odds kind: passed over
  bool replaced = false;                  // the fetched files took the odds files' place
  std::vector<std::string> failedFiles;   // odds files the fetched ones could not replace

  ClosingText closing;                    // Text1 at the end

  // The closing text or a message reported a failure.
  bool Failed() const { return closing.Failed(); }
};

// "今週のオッズ": O2, O4 and O5 records of the week odds data set. `owner`
// carries the window's DownloadCount and DialogResult; the status goes to
// "Text1".
WeekOddsResult FetchWeekOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                             std::string_view softwareId);
// "今週の3連単": O6 records; `softwareId` is the trifecta odds' identifier.
WeekOddsResult FetchWeekTrifectaOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                                     std::string_view softwareId);

// summary: lines (per raw file the lines it holds after the job, whether it
// was kept from before, and its place).
std::vector<std::string> WeekOddsSummaryLines(const WeekOddsResult& result);

}  // namespace konshu
