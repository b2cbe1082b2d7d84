#pragma once
// Step 1 of the week: this week's race data through the data-service client
// into the five week record files, and the download dialog's logic.
//
//   RATHISWEEKN.dat  race details   (RA, 1272)
//   SETHISWEEKN.dat  runners        (SE, 555)
//   UMTHISWEEKN.dat  horse masters  (UM, 1609; data kind "9" left out)
//   KSTHISWEEKN.dat  jockey masters (KS, 4161 as stored)
//   HRTHISWEEKN.dat  payouts        (HR, 719)
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acquisition/jvlink.h"
#include "common/fileresult.h"
#include "common/reporter.h"

namespace konshu {

// What the window that opens the download dialog carries: the download
// count of its JVOpen and whether the dialog was cancelled (True = -1).
struct DownloadOwner {
  int32_t DownloadCount = 0;
  int16_t DialogResult = 0;
};

inline constexpr int16_t kVbTrue = -1;

// The download dialog QELF2THISWEEKNWKT short of painting. The window (or
// the command line's stand-in) calls StartDownloadProgress when it opens,
// PollDownloadStatus on every tick of its timer and CancelDownload on a
// click of its cancel button, and closes when closed() turns true. The
// dialog without a window calls GiveUp instead when it stops waiting.
class DownloadDialogModel {
 public:
  static constexpr std::string_view kCaption = "QELF2THISWEEKN:ダウンロード 2024.8.12A";
  static constexpr std::string_view kCancelCaption = "キャンセル";
  static constexpr std::string_view kInitialLabel = "Label1";
  static constexpr int kTimerIntervalMs = 10;

  DownloadDialogModel(JvLink& jv, Reporter& reporter, DownloadOwner& owner);

  void StartDownloadProgress();
  // Returns closed().
  bool PollDownloadStatus();
  void CancelDownload();
  // The download cancelled as CancelDownload does, because it was waited
  // for too long rather than at the user's wish: the job takes it as a
  // failure and keeps what it had.
  void GiveUp();

  int64_t progressMinimum() const { return 0; }
  int64_t progressMaximum() const { return progressMaximum_; }
  int64_t progressValue() const { return progressValue_; }
  const std::string& labelText() const { return labelText_; }
  bool timerEnabled() const { return timerEnabled_; }
  int timerIntervalMs() const { return timerIntervalMs_; }
  bool closed() const { return closed_; }
  // True when the download status reported a failure (its message shown).
  bool failed() const { return failed_; }
  // True when the download was given up (GiveUp).
  bool gaveUp() const { return gaveUp_; }

 private:
  JvLink& jv_;
  Reporter& reporter_;
  DownloadOwner& owner_;
  int64_t progressMaximum_ = 0;
  int64_t progressValue_ = 0;
  std::string labelText_{kInitialLabel};
  bool timerEnabled_ = false;
  int timerIntervalMs_ = 0;
  bool closed_ = false;
  bool failed_ = false;
  bool gaveUp_ = false;
};

// Shows the download dialog modally over a model and returns when it has
// closed. The windows implement it with the Qt dialog.
class DownloadDialog {
 public:
  virtual ~DownloadDialog() = default;
  virtual void RunModal(DownloadDialogModel& model) = 0;
};

// The dialog without a window: polls the status every 10 ms until the
// model closes. A download whose status has not moved for `stallLimit`
// polls, or that has not ended by the deadline, is given up (cancelled as a
// user would, and said in a "download" status line), so the loop always ends.
class PollingDownloadDialog : public DownloadDialog {
 public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit PollingDownloadDialog(Reporter& reporter, Sleep sleep = {}, int64_t stallLimit = 60000,
                                 std::chrono::milliseconds deadline = std::chrono::minutes(kDefaultDownloadDeadlineMinutes), Clock now = {});
  void RunModal(DownloadDialogModel& model) override;
  // The last download was cancelled because it stalled or ran past the deadline.
  bool gaveUp() const { return gaveUp_; }

 private:
  Reporter& reporter_;
  Sleep sleep_;
  int64_t stallLimit_;
  std::chrono::milliseconds deadline_;
  Clock now_;
  bool gaveUp_ = false;
};

// Records counted by kind, the kinds in the order they were first met.
class KindCounts {
 public:
  void Add(std::string_view kind);
  int64_t total() const { return total_; }
  // Nothing when nothing was counted; otherwise the note
  // "（<what> RA 2件 SE 1件）" of rank `rank`.
  void AddNote(Notes& notes, std::string_view what, int rank) const;

 private:
  std::vector<std::pair<std::string, int64_t>> byKind_;
  int64_t total_ = 0;
};

// A record kind as a note names it: its two bytes, or their hexadecimal
// value ("0x0000") when they are not printable.
std::string KindName(std::string_view kind);

// The records of a read loop that are not whole: a record of a known kind
// (RA, SE, HR, UM, KS, the odds kinds) whose length is not its kind's
// delivered size, that does not end in CR LF (cut short, overlong, several
// run together, LF line ends) or that is not a record of the item the read
// is for (`marks`: another race's in a race's real-time data), a run of
// bytes that starts with zero bytes (never a record, whatever its length),
// and lines that hold nothing but a line end. They are counted per kind and
// not stored; records of other kinds are left to the loop, which passes
// them over.
class DamagedRecordTally {
 public:
  DamagedRecordTally() = default;
  explicit DamagedRecordTally(const RecordMarks& marks) : marks_(marks) {}
  // True when the loop may go on with `record`; false when it was counted.
  bool Check(std::string_view record);
  int64_t total() const { return damaged_.total() + emptyLines_; }
  // Nothing when nothing was counted; otherwise "（壊れたレコード RA 2件 SE 1件）"
  // (rank `rank`) and/or "（空行 3件）" (rank `rank` + 1), kinds in the
  // order they were first met.
  void AddNotes(Notes& notes, int rank) const;

 private:
  KindCounts damaged_;
  int64_t emptyLines_ = 0;
  RecordMarks marks_;
};

// The five week files in the order step 1 deletes them.
const std::vector<std::string>& WeekRecordFileNames();

// Texts of step 1.
inline constexpr std::string_view kFetchStartText = "今週開催取得開始しました。しばらくお待ち下さい。。。。。";
inline constexpr std::string_view kFetchEndText = "今週開催取得終了";
inline constexpr std::string_view kNoDataMessage = "該当するデータがありません。";

struct FetchWeekResult {
  // An error message was shown: JVInit, JVOpen, JVRead or the download.
  bool error = false;
  // Records stored per file, in the order of WeekRecordFileNames().
  std::vector<int64_t> stored = std::vector<int64_t>(5, 0);
  // Records that could not be written, named in the closing text.
  int64_t writeFailures = 0;
  // Records not stored because they were not whole, named in the closing text.
  DamagedRecordTally damaged;
  // Week files that could not be made, written or replaced by the fetched
  // ones, each with the system's reason.
  std::vector<std::string> failedFiles;
  // The download was cancelled (by the user, or by the dialog giving up;
  // a download given up is an error, and the previous week's files stay).
  bool cancelled = false;

  ClosingText closing;  // Text1 at the end

  // The closing text or a message reported a failure.
  bool Failed() const { return closing.Failed(); }
};

// Pieces of step 1's reading that the other fetching jobs share.

// A data set whose files keep answering "damaged" after being deleted and
// reopened would never end; past this many reopens the damaged result is
// taken as a read error.
inline constexpr int kMaxDamagedReopens = 1000;

// "JVReadエラー。 RC=" & rc, followed by the file the client could not read
// when it names one: "（読めないファイル: 0B12/20261212（フォルダです））".
std::string ReadErrorMessage(const JvLink& jv, int rc);

// JVInit with its message ("JVInitエラー。RC=" & result) when the result
// is not 0; the job goes on either way. True when the message was shown.
bool InitDataClient(JvLink& jv, Reporter& reporter, std::string_view softwareId);

// Which damaged-file results a read loop answers by deleting the file and
// opening the data set again: both kinds (-402 and -403) for the week's data,
// the second kind (-403) alone for the week's odds, where -402 is an error.
enum class DamagedReopen { kBothKinds, kSecondKindOnly };

// The read loop over an opened data set. Every record read goes to
// `onRecord`; -1 reads on; 0 ends the loop. A damaged file answered per `reopen` is deleted
// (by the file name of that read), the set closed and opened again through
// `open` (its result not tested), at most kMaxDamagedReopens times. Any
// other result shows "JVReadエラー。 RC=" & result and ends the loop. True
// when the loop reached the end of the data, false after a read error.
bool ReadDataSet(JvLink& jv, Reporter& reporter, DamagedReopen reopen, const std::function<int()>& open,
                 const std::function<void(std::string_view record)>& onRecord);

// What follows a JVOpen of a data set: an error result ("JVOpenエラー。RC="),
// no data ("該当するデータがありません。") or a download, which the dialog
// runs modally with `owner` as its owner. True when the job reads; `error`
// is set when an error message was shown or the download was given up.
bool ReadyToRead(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner, int openResult,
                 int32_t readCount, bool& error);

// Step 1, run in the main window's handler of its button. The records go
// to files of the fetch's own beside the week files, which take the week
// files' place only when the fetch ended without an error: after an error
// (JVInit, JVOpen, the download, JVRead, a record that could not be
// written) the previous week's files stay as they were. `state` carries
// the main window's DownloadCount and DialogResult; `softwareId` is step 1's
// identifier. Status texts go to "Text1" and "Label1", messages and the
// event pump through `reporter`.
FetchWeekResult FetchWeekData(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& state,
                              std::string_view softwareId);

}  // namespace konshu
