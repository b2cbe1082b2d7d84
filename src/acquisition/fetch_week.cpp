/*
 * Step 1 of the week, plus the reading pieces that other fetching jobs share. FetchWeekData starts
 * the data client, opens the week's data set and, through ReadyToRead, lets a DownloadDialog run a
 * DownloadDialogModel until the download ends, is cancelled or is given up. ReadDataSet then hands
 * each record to a callback. The callback first asks DamagedRecordTally::Check whether the record
 * is whole, then parses it by its two-byte kind and appends it, padded or cut, to one of five
 * temporary files. Only when nothing failed do those files replace the week files; otherwise they
 * are abandoned, and finish turns errors, damaged records and failed files into the closing notes.
 */
#include "acquisition/fetch_week.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <thread>

#include "acquisition/parsers.h"
#include "acquisition/piece_file.h"
#include "common/jvrecords.h"
#include "common/notes.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

constexpr std::string_view kStallionMissingMessage =
    "に参照場所(展開フォルダ）に合わせてOKをクリックして初回予想因子パラメータをセットして下さい。";
constexpr std::string_view kStallionMissingLabel =
    "まだ、予想因子ウエイトが展開されていません。タスクバーにある展開先の指定をクリックして自己解凍EXEを起動させて下さい。";

// Indexes FetchWeekData's arrays and kRecordLengths; the order matches WeekRecordFileNames, so kUM
// is the horse-master file.
enum WeekFile { kRA = 0, kSE, kUM, kKS, kHR, kWeekFileCount };

// These are the lengths records are stored at, which can differ from the delivered sizes that
// Check tests: KS is checked against kJockeyMasterDeliveredSize but padded or cut to
// kJockeyMasterSize.
constexpr std::array<int, kWeekFileCount> kRecordLengths = {kRaceDetailSize, kRaceRunnerSize, kHorseMasterSize,
                                                            kJockeyMasterSize, kPayoutSize};

// The error_code overload makes a missing or unreachable path read as false instead of throwing.
bool FileExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

void DeleteWeekFiles() {
  // Called only when the fetch found no data or the user cancelled; after an error the previous
  // week's files are left alone.
  for (const std::string& name : WeekRecordFileNames()) RemoveFileQuietly(AppFile(name));
}

// The delivered size of a record kind the tally knows, 0 for other kinds.
// Taken from the sizes rather than the layouts, so that a job reading only
// odds does not build the large odds layouts just to check lengths.
int DeliveredSize(std::string_view kind) {
  static constexpr std::pair<std::string_view, int> kSizes[] = {
      {"RA", kRaceDetailSize},    {"SE", kRaceRunnerSize},   {"HR", kPayoutSize},
      {"UM", kHorseMasterSize},   {"KS", kJockeyMasterDeliveredSize}, {"O1", kWinPlaceOddsSize},
      {"O2", kQuinellaOddsSize},  {"O4", kExactaOddsSize},   {"O5", kTrioOddsSize},
      {"O6", kTrifectaOddsSize},
  };
  // Linear scan of the ten kinds: "O1" gives kWinPlaceOddsSize, and a kind not listed gives 0,
  // which makes Check let the record pass.
  for (const auto& [k, size] : kSizes)
    if (k == kind) return size;
  return 0;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string KindName(std::string_view kind) {
  // Printable means every byte lies strictly between space and DEL; an empty kind counts as not
  // printable, so it becomes just "0x".
  bool printable = !kind.empty();
  for (char c : kind) printable = printable && c > ' ' && c < 0x7f;
  if (printable) return std::string(kind);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name = "0x";
  // Each byte becomes two hex digits, high nibble first, so two zero bytes give "0x0000".
  for (char c : kind) {
    const auto b = static_cast<unsigned char>(c);
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name;
}

void KindCounts::Add(std::string_view kind) {
  ++total_;
  // A linear search keeps kinds in first-seen order; a kind not yet met is appended with a count
  // of 1.
  for (auto& [k, n] : byKind_) {
    if (k == kind) {
      ++n;
      return;
    }
  }
  byKind_.emplace_back(std::string(kind), 1);
}

void KindCounts::AddNote(Notes& notes, std::string_view what, int rank) const {
  const Note note{.rank = rank, .label = std::string(what), .colon = "", .shown = kAllItems};
  // Each kind becomes one item under the same note, so RA counted twice and SE once read as RA 2件
  // and SE 1件 in the order met; with nothing counted, nothing is added.
  for (const auto& [kind, n] : byKind_) notes.Add(note, kind + " " + std::to_string(n) + "件");
}

bool DamagedRecordTally::Check(std::string_view record) {
  int64_t lineFeeds = 0;
  // A record made only of line-end bytes is an empty line. LeadingLineEnds must cover the whole
  // record, and lineFeeds then counts its LFs, with a floor of 1 for a lone CR: "\r\n\r\n" adds 2,
  // "\r" adds 1.
  if (!record.empty() && IsLineEnd(record[0]) && LeadingLineEnds(record, &lineFeeds) == record.size()) {
    // Empty lines, one or several in a row: each ends in LF (a lone CR counts as one).
    emptyLines_ += std::max<int64_t>(1, lineFeeds);
    return false;
  }
  // A leading zero byte marks damage whatever the length; KindName turns the unprintable kind into
  // hex so the note can show it.
  if (!record.empty() && record[0] == '\0') {
    damaged_.Add(KindName(record.substr(0, 2)));
    return false;
  }
  // Records shorter than a kind, and kinds DeliveredSize does not know, go on to the loop
  // uncounted.
  if (record.size() < 2) return true;
  const std::string_view kind = record.substr(0, 2);
  const int size = DeliveredSize(kind);
  if (size == 0) return true;
  // A known kind is whole only if its length equals the delivered size exactly, it ends in CR LF
  // and its marks match marks_. An RA record of kRaceDetailSize bytes passes; one a byte short is
  // counted as damaged RA.
  if (static_cast<int>(record.size()) == size && EndsInCrLf(record) &&
      CheckRecordMarks(record, marks_))
    return true;
  damaged_.Add(kind);
  return false;
}

void DamagedRecordTally::AddNotes(Notes& notes, int rank) const {
  damaged_.AddNote(notes, "壊れたレコード", rank);
  // Empty lines take the rank one past the damaged-record note, so they follow it.
  if (emptyLines_ > 0) notes.Count(Note{.rank = rank + 1, .label = "空行", .counter = "件"}, emptyLines_);
}

const std::vector<std::string>& WeekRecordFileNames() {
  // Built once, on the first call; the order is that of the WeekFile enum, which FetchWeekData
  // relies on when indexing it.
  static const std::vector<std::string> names = {weekfiles::kRaces, weekfiles::kRunners, weekfiles::kHorseMasters,
                                                 weekfiles::kJockeyMasters, weekfiles::kPayouts};
  return names;
}

// ------------------------------------------------------------ the dialog

DownloadDialogModel::DownloadDialogModel(JvLink& jv, Reporter& reporter, DownloadOwner& owner)
    : jv_(jv), reporter_(reporter), owner_(owner) {}

void DownloadDialogModel::StartDownloadProgress() {
  // Called when the dialog opens: the bar's maximum is the owner's download count, and the timer
  // ticks every kTimerIntervalMs.
  progressMaximum_ = owner_.DownloadCount;
  progressValue_ = 0;
  timerIntervalMs_ = kTimerIntervalMs;
  timerEnabled_ = true;
}

bool DownloadDialogModel::PollDownloadStatus() {
  // Once closed, later ticks change nothing and just report closed.
  if (closed_) return true;
  // The status is taken whole: a 16-bit cut would turn a count above 32767
  // into a negative value and report a download failure that did not happen.
  int32_t status = jv_.DownloadStatus();
  // A negative status is a failure: the timer stops, the message is shown once and the dialog
  // closes, with failed() true for ReadyToRead.
  if (status < 0) {
    timerEnabled_ = false;
    failed_ = true;
    reporter_.Message("ダウンロード失敗。RC=" + std::to_string(status));
    closed_ = true;
    return true;
  }
  progressValue_ = status;
  labelText_ = std::to_string(status) + " / " + std::to_string(owner_.DownloadCount);
  // The download is done only when the status equals the count exactly; DialogResult 0 tells the
  // owner it was not cancelled.
  if (status == owner_.DownloadCount) {
    owner_.DialogResult = 0;
    timerEnabled_ = false;
    closed_ = true;
  }
  return closed_;
}

void DownloadDialogModel::CancelDownload() {
  // A cancel after closing does not call Cancel on the client again.
  if (closed_) return;
  jv_.Cancel();
  // ReadyToRead reads kVbTrue in DialogResult as a cancel.
  owner_.DialogResult = kVbTrue;
  timerEnabled_ = false;
  closed_ = true;
}

void DownloadDialogModel::GiveUp() {
  // gaveUp_ is set only when the dialog was still open, so a download that had already finished is
  // not marked as given up.
  if (closed_) return;
  CancelDownload();
  gaveUp_ = true;
}

PollingDownloadDialog::PollingDownloadDialog(Reporter& reporter, Sleep sleep, int64_t stallLimit,
                                             std::chrono::milliseconds deadline, Clock now)
    : reporter_(reporter), sleep_(std::move(sleep)), stallLimit_(stallLimit), deadline_(deadline), now_(std::move(now)) {
  // Empty callbacks fall back to a real sleep and the steady clock; a caller can pass its own to
  // avoid waiting.
  if (!sleep_) sleep_ = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

void PollingDownloadDialog::RunModal(DownloadDialogModel& model) {
  gaveUp_ = false;
  model.StartDownloadProgress();
  // The deadline is fixed once at the start; progress does not renew it.
  const auto end = now_() + deadline_;
  int64_t last = model.progressValue();
  int64_t still = 0;
  while (!model.closed()) {
    sleep_(std::chrono::milliseconds(model.timerIntervalMs()));
    model.PollDownloadStatus();
    reporter_.Pump();
    // A poll that closed the model leaves before stall counting, so a download that ends on the
    // last allowed poll is not given up.
    if (model.closed()) break;
    // still counts consecutive polls without movement, and any change resets it. With the defaults
    // of 60000 polls and the model's 10 ms interval, about ten minutes of sleep without progress
    // end the wait.
    if (model.progressValue() == last) {
      ++still;
    } else {
      last = model.progressValue();
      still = 0;
    }
    // GiveUp closes the model, so the loop ends at its next check.
    if (still >= stallLimit_ || now_() >= end) {
      gaveUp_ = true;
      model.GiveUp();
      // Whole minutes, truncated: a 90-second deadline is reported as 1 minute.
      const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(deadline_).count();
      reporter_.Status("download", "cancelled: not done within " + std::to_string(minutes) +
                                       (minutes == 1 ? " minute" : " minutes") + ", or no progress");
    }
  }
}

// ------------------------------------------------- shared reading pieces

std::string ReadErrorMessage(const JvLink& jv, int rc) {
  // The unreadable file is appended only when the client names one.
  const std::string failed = jv.FailedFile();
  return "JVReadエラー。 RC=" + std::to_string(rc) + (failed.empty() ? std::string() : "（読めないファイル: " + failed + "）");
}

bool InitDataClient(JvLink& jv, Reporter& reporter, std::string_view softwareId) {
  const int rc = jv.JVInit(softwareId);
  // 0 is success; any other result shows the message, but the caller only marks the error and goes
  // on.
  if (rc == 0) return false;
  const std::string failed = jv.FailedFile();
  reporter.Message("JVInitエラー。RC=" + std::to_string(rc) +
                   (failed.empty() ? std::string() : "（読めないファイル: " + failed + "）"));
  return true;
}

bool ReadyToRead(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner, int openResult,
                 int32_t readCount, bool& error) {
  // A negative open result is an error, and the folder the client could not read is named if it
  // gives one.
  if (openResult < 0) {
    const std::string failed = jv.FailedFile();
    reporter.Message("JVOpenエラー。RC=" + std::to_string(openResult) +
                     (failed.empty() ? std::string() : "（読めないフォルダ: " + failed + "）"));
    error = true;
    return false;
  }
  // Nothing to read is not an error: error stays false, so FetchWeekData deletes the week files.
  if (readCount == 0) {
    reporter.Message(kNoDataMessage);
    return false;
  }
  // A dialog runs only when the open asked for a download; DialogResult is cleared first so that a
  // cancel from an earlier open is not read again.
  if (owner.DownloadCount > 0) {
    owner.DialogResult = 0;
    DownloadDialogModel model(jv, reporter, owner);
    dialog.RunModal(model);
    // A failed or given-up download marks the error; only a cancel, which GiveUp also performs,
    // stops the read.
    if (model.failed() || model.gaveUp()) error = true;
    if (owner.DialogResult == kVbTrue) return false;
  }
  return true;
}

bool ReadDataSet(JvLink& jv, Reporter& reporter, DamagedReopen reopen, const std::function<int()>& open,
                 const std::function<void(std::string_view record)>& onRecord) {
  // One buffer of kJvReadBufferSize is reused for every read; each read sets fileName, which names
  // the file to delete on a damaged result.
  std::string buffer(static_cast<size_t>(kJvReadBufferSize), '\0');
  std::string fileName;
  int reopens = 0;
  for (;;) {
    const int r = jv.JVRead(buffer, kJvReadBufferSize, fileName);
    // A positive result is a record.
    if (r > 0) {
      onRecord(buffer);
      continue;
    }
    // Moving on to the next file and reaching the end of data are not errors.
    if (r == kJvReadNextFile) continue;
    if (r == kJvReadEndOfData) return true;
    // -403 is always reopened; -402 only when the caller asked for both kinds.
    const bool reopens403 = r == kJvReadDamagedFile2;
    const bool reopens402 = r == kJvReadDamagedFile && reopen == DamagedReopen::kBothKinds;
    // The reopen count covers the whole loop, not each file, so kMaxDamagedReopens bounds all
    // damaged results together.
    if ((reopens403 || reopens402) && reopens < kMaxDamagedReopens) {
      ++reopens;
      // The file is deleted, the set closed and then opened again, in that order; open's result is
      // not tested, so any trouble shows in the next read.
      jv.FileDelete(fileName);
      jv.Close();
      open();
      continue;
    }
    reporter.Message(ReadErrorMessage(jv, r));
    return false;
  }
}

// ---------------------------------------------------------------- step 1

FetchWeekResult FetchWeekData(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& state,
                              std::string_view softwareId) {
  FetchWeekResult result;
  const std::string appPath = AppFolder::Get();

  // The factor-weight package is not started from here; its files are put
  // into OPTION1N by hand. The message and label still tell the user.
  if (!FileExists(AppFile("OPTION1N/STALLION.dat"))) {
    // Only a warning: the fetch goes on without the file.
    reporter.Message(appPath + std::string(kStallionMissingMessage));
    reporter.Status("Label1", kStallionMissingLabel);
  }

  // Pump runs pending events so the start text appears before the client calls that follow.
  reporter.Status("Text1", kFetchStartText);
  reporter.Pump();

  // A JVInit failure is recorded but does not stop the fetch.
  if (InitDataClient(jv, reporter, softwareId)) result.error = true;

  int32_t readCount = 0;
  std::string lastFileTime;
  // open is also handed to ReadDataSet for reopening damaged files, so each reopen refreshes
  // readCount, DownloadCount and lastFileTime through the captured references.
  auto open = [&] {
    return jv.JVOpen(kWeekDataSet, kFromTimeAll, kOpenOptionThisWeek, readCount, state.DownloadCount, lastFileTime);
  };
  // finish always closes the client and reports the closing text; every return after this point
  // goes through it.
  auto finish = [&] {
    jv.Close();
    result.closing.text = kFetchEndText;
    Notes& notes = result.closing.notes;
    if (result.error) notes.Add(Note{.label = "JVInit・JVOpen・JVReadエラー", .told = true});
    result.damaged.AddNotes(notes, 1);
    if (result.writeFailures > 0)
      notes.Count(Note{.rank = 3, .label = "書き込めなかったレコード", .counter = "件"}, result.writeFailures);
    const Note failedFiles{.rank = 4, .label = "書き込めなかったファイル"};
    for (const std::string& f : result.failedFiles) notes.Add(failedFiles, f);
    reporter.Closing("Text1", result.closing);
    return result;
  };

  // An error before the read (a download given up among them) leaves the
  // previous week's files; a fetch that found nothing to read, or was
  // cancelled by the user, leaves none.
  const int rc = open();
  if (!ReadyToRead(jv, reporter, dialog, state, rc, readCount, result.error)) {
    // ReadyToRead returned false for an open error, no data, a cancel or a give-up, and cancelled
    // marks the last two. A give-up also set error, so its files stay, while a user's cancel
    // deletes them.
    result.cancelled = rc >= 0 && readCount != 0;  // neither an open error nor no data
    if (!result.error) DeleteWeekFiles();
    return finish();
  }

  // The records of each file are written in large pieces, each record cut
  // or padded with blanks to its file's record length.
  std::array<std::optional<FileReplacement>, kWeekFileCount> fetched;
  std::array<std::optional<PieceFile>, kWeekFileCount> files;
  std::array<int64_t, kWeekFileCount> added{};
  for (int f = 0; f < kWeekFileCount; ++f) {
    // Each week file gets a FileReplacement, and its PieceFile writes to the replacement's
    // temporary path, not to the week file.
    fetched[f].emplace(AppFile(WeekRecordFileNames()[f]));
    files[f].emplace(fetched[f]->temporary());
  }
  // A file that cannot be made stops the step before anything is read or
  // put in place: the previous week's files stay.
  for (int f = 0; f < kWeekFileCount; ++f)
    if (const WriteResult made = files[f]->result(); !made) result.failedFiles.push_back(WeekRecordFileNames()[f] + made.Note());
  // If any temporary file could not be made, every writer is dropped and every replacement
  // abandoned before any record is read.
  if (!result.failedFiles.empty()) {
    for (int f = 0; f < kWeekFileCount; ++f) {
      files[f].reset();
      fetched[f]->Abandon();
    }
    return finish();
  }
  auto store = [&](WeekFile f, const Record& stored) {
    // Every record lands at exactly its file's length, so the bytes written divided by that length
    // give whole records.
    files[f]->AppendPadded(stored.bytes(), static_cast<size_t>(kRecordLengths[f]));
    ++added[f];
  };
  // The fetched files take the week files' place only after a fetch without
  // an error; otherwise they are dropped and the previous week's files stay.
  // After a failed write the records whole before it count as written;
  // after a failed close none do.
  auto closeFiles = [&] {
    // Every writer is closed and counted before any replacement is committed or abandoned.
    for (WeekFile f : {kHR, kKS, kUM, kSE, kRA}) {
      const WriteResult closed = files[f]->Close();
      // When Close fails, only the whole records in the bytes written count: with 1272-byte
      // records, 2600 bytes written give 2, and if 5 were added the other 3 become write failures.
      const int64_t written = closed ? added[f] : static_cast<int64_t>(files[f]->written() / static_cast<uint64_t>(kRecordLengths[f]));
      result.stored[f] = written;
      result.writeFailures += added[f] - written;
      if (!closed) result.failedFiles.push_back(WeekRecordFileNames()[f] + closed.Note());
      files[f].reset();
    }
    // The swap is all or nothing: one error, one unwritten record or one failed file abandons all
    // five replacements.
    const bool whole = !result.error && result.writeFailures == 0 && result.failedFiles.empty();
    for (int f = 0; f < kWeekFileCount; ++f) {
      if (!whole) {
        fetched[f]->Abandon();
      } else if (const WriteResult put = fetched[f]->Commit(); !put) {
        result.failedFiles.push_back(WeekRecordFileNames()[f] + put.Note());
      }
    }
  };

  auto onRecord = [&](std::string_view record) {
    // Damaged records, empty lines and zero-byte runs are counted in the tally and never stored.
    if (!result.damaged.Check(record)) return;
    const std::string_view type = record.substr(0, 2);
    if (type == "RA") {
      store(kRA, CopyRaceDetailFields(ParseRaceDetail(record)));
    } else if (type == "SE") {
      store(kSE, CopyRaceRunnerFields(ParseRaceRunner(record)));
    } else if (type == "UM") {
      Record parsed = ParseHorseMaster(record);
      // Every UM record is parsed, but one whose third byte is '9' is not stored.
      if (record.size() < 3 || record[2] != '9') store(kUM, CopyHorseMasterFields(parsed));
    } else if (type == "KS") {
      store(kKS, CopyJockeyMasterFields(ParseJockeyMaster(record)));
    } else if (type == "HR") {
      store(kHR, CopyPayoutFields(ParsePayout(record)));
    }
  };
  // A read error marks the error, and closeFiles then abandons the fetched files.
  if (!ReadDataSet(jv, reporter, DamagedReopen::kBothKinds, open, onRecord)) result.error = true;
  closeFiles();
  return finish();
}

}  // namespace konshu
