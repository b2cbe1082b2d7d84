#include "acquisition/realtime.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "acquisition/fetch_week.h"
#include "acquisition/odds_files.h"
#include "acquisition/parsers.h"
#include "common/fileresult.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/notes.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/step_inputs.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

// The notes of a tally of damaged records, as one text after a name.
std::string DamageText(const DamagedRecordTally& damaged) {
  Notes notes;
  damaged.AddNotes(notes, 0);
  std::string text;
  for (const Note& note : notes.all()) text += NoteText(note, kAllItems);
  return text;
}

// How far back the walks look.
constexpr int64_t kWalkRecords = 97;
constexpr size_t kMaxRaceDates = 3;
// Reads of one race's real-time odds.
constexpr int kMaxRaceReads = 6;

// The mark of every record of a file of one kind: its record-kind bytes.
RecordMarks KindMarks(std::string_view kind) { return RecordMarks{.kindPos = 1, .kind = kind, .keyPos = 1, .key = {}}; }

// The whole records of a race file; none when it does not exist (it is not
// created). A file that is there and cannot be read whole is never taken
// for a shorter one: the result says why.
ReadResult ExistingRaceRecords(std::string_view name, std::string& bytes) {
  ReadResult read = ReadRecordInput(AppFile(name), static_cast<size_t>(kRaceDetailSize), bytes, true, KindMarks("RA"));
  if (!read.whole()) bytes.clear();
  return read;
}

std::string_view RecordOf(std::string_view bytes, int64_t k) {
  return bytes.substr(static_cast<size_t>(k - 1) * kRaceDetailSize, kRaceDetailSize);
}

std::string_view Cut(std::string_view record, Field f) {
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

// The marks of the records of one race or one day: a race id, or the date
// it begins with, where every race and odds record holds its race's id.
RecordMarks RaceRecordMarks(std::string_view idOrDate) {
  return RecordMarks{.kindPos = 1, .kind = {}, .keyPos = RaceDetailLayout()["RaceId"].pos, .key = idOrDate};
}

// A record type and the raw file it goes to, a row of its job's inputs:
// the file's lines there before are kept for a race whose reads fail.
struct OddsRoute {
  std::string_view type;
  const StepInput& file;
};

// The lines of a raw odds file's bytes that belong to race `id`.
std::vector<std::string_view> LinesOfRace(std::string_view all, std::string_view id) {
  const Field raceId = RaceDetailLayout()["RaceId"];  // where every odds record has it too
  std::vector<std::string_view> out;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\n', start);
    const size_t next = end == std::string_view::npos ? all.size() : end + 1;
    const std::string_view line = all.substr(start, next - start);
    start = next;
    if (line.size() >= static_cast<size_t>(raceId.end() - 1) && Cut(line, raceId) == id) out.push_back(line);
  }
  return out;
}

// The raw files of the 0B30 walk, made anew beside the old ones and put in
// place at the end.
struct RawFiles {
  std::vector<std::unique_ptr<FileReplacement>> fetched;
  std::vector<std::unique_ptr<oddsfiles::RawOddsAppender>> files;
  // The first failed write of each file, named with its reason.
  std::vector<WriteResult> writeErrors;

  void Append(size_t i, std::string_view record, RaceOddsFetchResult& result) {
    const WriteResult written = files[i]->Append(record);
    if (written) return;
    ++result.writeFailures;
    if (writeErrors[i]) writeErrors[i] = written;
  }
};

// Reads the raw files there now (a race that cannot be read keeps its lines
// from them) and makes the new ones; false when an old one cannot be read
// whole or a new one cannot be made (named in `result`).
bool StartRawFiles(const std::vector<OddsRoute>& routes, std::vector<std::string>& old, RawFiles& raw,
                   RaceOddsFetchResult& result) {
  old.resize(routes.size());
  for (size_t i = 0; i < routes.size(); ++i) {
    const StepInput& file = routes[i].file;
    const ReadResult read = CheckAsDeclared(file, ReadWholeFile(AppFile(file.file), old[i]), old[i]);
    if (const std::optional<InputProblem> problem = ProblemOfRead(file, read, old[i].size()))
      result.failedFiles.push_back(problem->Named());
  }
  for (const OddsRoute& r : routes) result.files.push_back(r.file.file);
  if (!result.failedFiles.empty()) return false;
  for (const OddsRoute& r : routes) {
    raw.fetched.push_back(std::make_unique<FileReplacement>(AppFile(r.file.file)));
    raw.files.push_back(std::make_unique<oddsfiles::RawOddsAppender>(raw.fetched.back()->temporary()));
    if (const WriteResult made = raw.files.back()->result(); !made)
      result.failedFiles.push_back(r.file.file + made.Note());
  }
  raw.writeErrors.resize(routes.size());
  return result.failedFiles.empty();
}

// At most six reads of race `id`, each record routed by its type to its
// raw file in `taken`. The race as the closing text names it when its reads
// end in an error or it brings a record not whole; empty when it was read
// whole.
std::string ReadRaceOdds(JvLink& jv, std::string& buffer, const std::string& id, const std::vector<OddsRoute>& routes,
                         std::vector<std::pair<size_t, std::string>>& taken, RaceOddsFetchResult& result) {
  taken.clear();
  // Every record of the race's data is the race's own.
  DamagedRecordTally damaged(RaceRecordMarks(id));
  buffer.assign(static_cast<size_t>(kJvReadBufferSize), '\0');
  for (int read = 0; read < kMaxRaceReads; ++read) {
    std::string fileName;
    const int r = jv.JVRead(buffer, kJvReadBufferSize, fileName);
    if (r <= 0) {
      // A race without real-time data leaves nothing open: no error.
      if (r == kJvReadEndOfData || r == kJvReadNextFile || r == kJvReadNothingOpen) break;
      ++result.readErrors;
      const std::string file = jv.FailedFile();
      return file.empty() ? std::string(kRealTimeRaceOdds) + "/" + id + "（RC=" + std::to_string(r) + "）" : file;
    }
    if (!damaged.Check(buffer)) continue;
    const std::string_view type = std::string_view(buffer).substr(0, 2);
    for (size_t i = 0; i < routes.size(); ++i) {
      if (type != routes[i].type) continue;
      taken.emplace_back(i, buffer);
      break;
    }
  }
  if (damaged.total() > 0) return std::string(kRealTimeRaceOdds) + "/" + id + DamageText(damaged);
  return {};
}

// Closes the new raw files and puts them in place, only when every record
// was written; else the old ones stay, and each file not written is named
// with the reason of its first failure.
void PutRawFiles(RawFiles& raw, RaceOddsFetchResult& result) {
  for (size_t i = 0; i < raw.files.size(); ++i) {
    oddsfiles::RawOddsAppender& f = *raw.files[i];
    if (const WriteResult closed = f.Close(); !closed) {
      result.writeFailures += f.lines();
      if (raw.writeErrors[i]) raw.writeErrors[i] = closed;
    }
    result.lines.push_back(f.lines());
    if (!raw.writeErrors[i]) result.failedFiles.push_back(result.files[i] + raw.writeErrors[i].Note());
  }
  const bool written = result.failedFiles.empty();
  for (size_t i = 0; i < raw.fetched.size(); ++i) {
    if (!written) {
      raw.fetched[i]->Abandon();
    } else if (const WriteResult put = raw.fetched[i]->Commit(); !put) {
      result.failedFiles.push_back(result.files[i] + put.Note());
    }
  }
}

// The 0B30 walk: for each race id, at most six reads, each record routed
// by its type to its raw file. The files are made anew beside the old ones
// and put in place at the end; a file that cannot be made, or an old one
// there that cannot be read, stops the walk before anything is read. A race
// whose reads end in an error, or that brings a record not whole, is named
// and keeps the lines it had.
RaceOddsFetchResult FetchRaceOdds(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                  const std::vector<std::string>& ids, const std::vector<OddsRoute>& routes) {
  RaceOddsFetchResult result;
  std::vector<std::string> old;
  RawFiles raw;
  if (!StartRawFiles(routes, old, raw, result)) return result;
  std::string buffer;
  std::vector<std::pair<size_t, std::string>> taken;  // the race's records and their files
  for (const std::string& id : ids) {
    if (!JvRaceId::FromText(id)) {
      ++result.badIds;
      continue;
    }
    if (InitDataClient(jv, reporter, softwareId)) result.initError = true;
    jv.RealTimeOpen(kRealTimeRaceOdds, id);
    ++result.races;
    const std::string failure = ReadRaceOdds(jv, buffer, id, routes, taken, result);
    jv.Close();
    if (!failure.empty()) {
      result.failedRaces.push_back(failure);
      for (size_t i = 0; i < routes.size(); ++i)
        for (const std::string_view line : LinesOfRace(old[i], id)) raw.Append(i, line, result);
      continue;
    }
    for (const auto& [i, record] : taken) raw.Append(i, record, result);
  }
  PutRawFiles(raw, result);
  return result;
}

// A JVInit or JVRead error was shown as a message while the job ran.
const Note kErrorTold{.label = "JVInit・JVReadエラー", .told = true};

void NoteRaceOdds(Notes& notes, const RaceOddsFetchResult& r) {
  if (r.initError) notes.Add(kErrorTold);
  if (r.readErrors > 0) notes.Count(Note{.rank = 10, .label = "読み込みエラーで終えたレース", .counter = "件"}, r.readErrors);
  if (r.badIds > 0) notes.Count(Note{.rank = 20, .label = "レースIDが16桁の数字でないレコード", .counter = "件"}, r.badIds);
  const Note failedRaces{.rank = 22, .label = "読めなかったレース"};
  for (const std::string& race : r.failedRaces) notes.Add(failedRaces, race);
  if (!r.unreadInput.empty()) notes.Add(Note{.rank = 24, .label = "読めない週ファイル"}, r.unreadInput);
  if (r.writeFailures > 0)
    notes.Count(Note{.rank = 30, .label = "書き込めなかったレコード", .counter = "件"}, r.writeFailures);
  const Note failedFiles{.rank = 32, .label = "書き込めなかったファイル"};
  for (const std::string& f : r.failedFiles) notes.Add(failedFiles, f);
}

}  // namespace

ReadResult LastRaceIds(std::string_view raceFileName, std::vector<std::string>& ids, size_t* size) {
  ids.clear();
  std::string bytes;
  const ReadResult read = ExistingRaceRecords(raceFileName, bytes);
  if (size) *size = bytes.size();
  const int64_t n = static_cast<int64_t>(bytes.size() / kRaceDetailSize);
  const Field id = RaceDetailLayout()["RaceId"];
  for (int64_t k = n; k >= 1 && k > n - kWalkRecords; --k) ids.emplace_back(Cut(RecordOf(bytes, k), id));
  return read;
}

ReadResult LastRaceDates(std::vector<std::string>& dates, size_t* size) {
  dates.clear();
  std::string bytes;
  const ReadResult read = ExistingRaceRecords(weekfiles::kSortedRaces, bytes);
  if (size) *size = bytes.size();
  const int64_t n = static_cast<int64_t>(bytes.size() / kRaceDetailSize);
  if (n == 0) return read;
  const Field year = RaceDetailLayout()["RaceId.Year"], monthDay = RaceDetailLayout()["RaceId.MonthDay"];
  auto dateOf = [&](int64_t k) {
    const std::string_view r = RecordOf(bytes, k);
    return std::string(Cut(r, year)) + std::string(Cut(r, monthDay));
  };
  dates.push_back(dateOf(n));
  for (int64_t k = n; k >= 2 && k > n - kWalkRecords && dates.size() < kMaxRaceDates; --k) {
    const std::string before = dateOf(k - 1);
    if (before != dateOf(k)) dates.push_back(before);
  }
  return read;
}

namespace {

// One of the three real-time record files of the day fetch: what it holds
// and what the days add.
struct DayFile {
  const StepInput& input;  // its row of DayFileInputs()
  std::string bytes;
  bool made = false;  // there before, or given records
  const char* name() const { return input.file.c_str(); }
};
using DayFiles = std::array<DayFile, 3>;

// Reads what the files hold, each checked as its row says; false when one
// that is there cannot be read whole (named in `result`).
bool ReadDayFiles(DayFiles& files, DayFetchResult& result) {
  for (DayFile& f : files) {
    const ReadResult read = ReadRecordInput(AppFile(f.input.file), f.input.recordLength, f.bytes, true, f.input.marks);
    if (const std::optional<InputProblem> problem = ProblemOfRead(f.input, read, f.bytes.size()))
      result.unreadFiles.push_back(problem->Named());
    if (!read.absent()) f.made = true;
  }
  return result.unreadFiles.empty();
}

// The records of one day, read until the day is done, each copied to its
// stored form and added to `got` (RA, SE, HR). False when the day could not
// be read whole: a read error (its message shown once per job) or a record
// not whole; it is then named in `result`.
bool ReadDay(JvLink& jv, Reporter& reporter, std::string& buffer, DayFetch& day, std::array<std::string, 3>& got,
             bool& errorShown, DayFetchResult& result) {
  buffer.assign(static_cast<size_t>(kJvReadBufferSize), '\0');
  // Every record of the day's data is of that day.
  DamagedRecordTally damaged(RaceRecordMarks(day.date));
  for (;;) {
    std::string fileName;
    const int r = jv.JVRead(buffer, kJvReadBufferSize, fileName);
    if (r > 0) {
      const std::string_view record(buffer);
      if (!damaged.Check(record)) continue;
      const std::string_view type = record.substr(0, 2);
      if (type == "RA") {
        got[0] += CopyRaceDetailFields(ParseRaceDetail(record)).bytes();
        ++day.races;
      } else if (type == "SE") {
        got[1] += CopyRaceRunnerFields(ParseRaceRunner(record)).bytes();
        ++day.runners;
      } else if (type == "HR") {
        got[2] += CopyPayoutFields(ParsePayout(record)).bytes();
        ++day.payouts;
      }
      continue;
    }
    if (r == kJvReadNextFile) continue;
    if (r == kJvReadEndOfData || r == kJvReadNothingOpen) break;
    // Any other result ends the date; the message is shown once per job.
    if (!errorShown) reporter.Message(ReadErrorMessage(jv, r));
    errorShown = true;
    result.error = true;
    const std::string file = jv.FailedFile();
    result.readErrors.push_back(day.date + " RC=" + std::to_string(r) + (file.empty() ? std::string() : " " + file));
    return false;
  }
  if (damaged.total() == 0) return true;
  result.damagedDays.push_back(std::string(kRealTimeDay) + "/" + day.date + DamageText(damaged));
  return false;
}

// The three files go together: each new file is written aside first, and
// they take their places only when all are written (each was read whole
// before, so none has a folder in its place). A file that cannot be
// written keeps all three as they were.
void PutDayFiles(const DayFiles& files, DayFetchResult& result) {
  std::vector<std::pair<const char*, std::unique_ptr<FileReplacement>>> staged;
  for (const DayFile& f : files) {
    if (!f.made) continue;
    auto& [name, replacement] = staged.emplace_back(f.name(), std::make_unique<FileReplacement>(AppFile(f.name())));
    if (const WriteResult written = replacement->Write(f.bytes); !written)
      result.failedFiles.push_back(name + written.Note());
  }
  if (!result.failedFiles.empty()) {
    result.replaced = false;
    return;  // the temporaries go with their replacements
  }
  for (auto& [name, replacement] : staged) {
    if (const WriteResult put = replacement->Commit(); !put) {
      result.failedFiles.push_back(name + put.Note());
      result.replaced = false;
    }
  }
}

}  // namespace

DayFetchResult FetchRaceDays(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                             const std::vector<std::string>& dates, std::array<std::string, 3>* held) {
  DayFetchResult result;
  // The fetched records are added to what the files hold, and the files are
  // replaced whole at the end, only when every day was read whole: a day
  // that could not be read keeps them as they were, and so does a killed
  // job. A day without records creates no file.
  const InputTable& rows = DayFileInputs();
  DayFiles files{{{rows[0], {}}, {rows[1], {}}, {rows[2], {}}}};
  if (!ReadDayFiles(files, result)) {
    result.replaced = false;
    return result;
  }
  std::string buffer;
  bool errorShown = false;
  for (const std::string& date : dates) {
    DayFetch day;
    day.date = date;
    if (InitDataClient(jv, reporter, softwareId)) result.error = true;
    jv.RealTimeOpen(kRealTimeDay, date);
    std::array<std::string, 3> got;
    const bool whole = ReadDay(jv, reporter, buffer, day, got, errorShown, result);
    jv.Close();
    if (!whole) {
      day = DayFetch{date};
    } else {
      for (size_t i = 0; i < files.size(); ++i) {
        if (got[i].empty()) continue;
        files[i].bytes += got[i];
        files[i].made = true;
      }
    }
    result.days.push_back(day);
  }
  result.replaced = result.readErrors.empty() && result.damagedDays.empty();
  if (result.replaced) PutDayFiles(files, result);
  if (held && result.replaced)
    for (size_t i = 0; i < files.size(); ++i) (*held)[i] = std::move(files[i].bytes);
  return result;
}

const InputTable& DayFileInputs() {
  static const InputTable table = {
      LayoutRecords(oddsfiles::kRealTimeRaces, RaceDetailLayout(), "RA", InputNeed::kOptional),
      LayoutRecords(oddsfiles::kRealTimeRunners, RaceRunnerLayout(), "SE", InputNeed::kOptional),
      LayoutRecords(oddsfiles::kRealTimePayouts, PayoutLayout(), "HR", InputNeed::kOptional),
  };
  return table;
}

namespace {

// The week race file a walk takes its races from, which the job cannot do
// without.
StepInput WalkedRaces(const char* file) {
  return LayoutRecords(file, RaceDetailLayout(), "RA", InputNeed::kRequired);
}

// A raw odds file: its bytes as they are, kept for a race whose reads fail.
StepInput RawOdds(const char* file) { return StepInput::Bytes(file, InputNeed::kOptional); }

}  // namespace

const InputTable& RealTimeOddsInputs() {
  static const InputTable table = {WalkedRaces(weekfiles::kSortedRaces), RawOdds(oddsfiles::kRealTimeTrifecta),
                                   RawOdds(oddsfiles::kRealTimeTrio), RawOdds(oddsfiles::kRealTimeExacta),
                                   RawOdds(oddsfiles::kRealTimeQuinella)};
  return table;
}

const InputTable& RealTimeResultsInputs() {
  static const InputTable table = [] {
    InputTable t = {WalkedRaces(weekfiles::kRaces), WalkedRaces(weekfiles::kSortedRaces),
                    RawOdds(oddsfiles::kRealTimeWin)};
    t.insert(t.end(), DayFileInputs().begin(), DayFileInputs().end());
    return t;
  }();
  return table;
}

RealTimeMenuTexts RealTimeMenuInitialTexts() {
  return {"速報 Ver.2024.7.8", "Ⅱ　速報オッズ情報", "Ⅲ　速報着順等情報", "設定ODDS", "Text1"};
}

void NoteDayFetch(Notes& notes, const DayFetchResult& r) {
  if (r.error) notes.Add(kErrorTold);
  const Note readErrors{.rank = 40, .label = "読み込みエラーで終えた日", .shown = kAllItems};
  for (const std::string& e : r.readErrors) notes.Add(readErrors, e);
  const Note damagedDays{.rank = 42, .label = "壊れたレコードのある日"};
  for (const std::string& d : r.damagedDays) notes.Add(damagedDays, d);
  const Note unreadFiles{.rank = 44, .label = "読めない速報ファイル"};
  for (const std::string& f : r.unreadFiles) notes.Add(unreadFiles, f);
  if (r.writeFailures > 0)
    notes.Count(Note{.rank = 50, .label = "書き込めなかったレコード", .counter = "件"}, r.writeFailures);
  const Note failedFiles{.rank = 52, .label = "書き込めなかったファイル"};
  for (const std::string& f : r.failedFiles) notes.Add(failedFiles, f);
  if (!r.replaced) notes.Add(Note{.rank = 54, .label = "速報ファイルは前回のままです"});
}

RealTimeResultsWindowTexts RealTimeResultsWindowInitialTexts() {
  return {"2024.6.29Z", "速報払戻・単勝･着順取得", "速報払戻単勝着順所得完了"};
}

RaceOddsFetchResult FetchRealTimeOdds(JvLink& jv, Reporter& reporter, std::string_view softwareId) {
  reporter.Status("Text1", "速報オッズ取得を開始します。。。。。。");
  reporter.Pump();
  RaceOddsFetchResult r;
  const InputTable& inputs = RealTimeOddsInputs();
  std::vector<std::string> ids;
  size_t bytes = 0;
  const ReadResult read = LastRaceIds(inputs[0].file, ids, &bytes);
  if (const std::optional<InputProblem> problem = ProblemOfRead(inputs[0], read, bytes)) {
    r.unreadInput = problem->Named();  // nothing fetched, nothing written
  } else {
    r = FetchRaceOdds(jv, reporter, softwareId, ids,
                      {{"O6", inputs[1]}, {"O5", inputs[2]}, {"O4", inputs[3]}, {"O2", inputs[4]}});
  }
  r.closing.text = kRealTimeOddsEndText;
  NoteRaceOdds(r.closing.notes, r);
  reporter.Closing("Text1", r.closing);
  return r;
}

RealTimeResults FetchRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                     const RunZeroFields* raceFileFields) {
  RealTimeResults result;
  // Both race files are read before anything is fetched: one that cannot
  // be read whole is named, and nothing is written.
  const InputTable& inputs = RealTimeResultsInputs();
  std::vector<std::string> ids, dates;
  size_t fetchedBytes = 0, sortedBytes = 0;
  const ReadResult fetchedRaces = LastRaceIds(inputs[0].file, ids, &fetchedBytes);
  const ReadResult sortedRaces = LastRaceDates(dates, &sortedBytes);
  for (const std::optional<InputProblem>& problem :
       {ProblemOfRead(inputs[0], fetchedRaces, fetchedBytes), ProblemOfRead(inputs[1], sortedRaces, sortedBytes)})
    if (problem) result.unreadInputs.push_back(problem->Named());
  if (!result.unreadInputs.empty()) return result;
  result.winOdds = FetchRaceOdds(jv, reporter, softwareId, ids, {{"O1", inputs[2]}});
  result.days = FetchRaceDays(jv, reporter, softwareId, dates);
  // The race files are updated from whole real-time files only: when a day
  // or the win odds could not be put in place, they stay as they were.
  if (raceFileFields && result.days.replaced && result.winOdds.failedFiles.empty() &&
      result.winOdds.writeFailures == 0) {
    result.raceFiles = UpdateRaceFilesFromRealTime(*raceFileFields);
    result.raceFilesUpdated = true;
  }
  return result;
}

bool ShowRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId, bool windowOpen,
                         RealTimeResults* out, const RunZeroFields* raceFileFields) {
  reporter.Status("Text1", "速報払戻等取得を開始します。。。。。");
  reporter.Pump();
  ClosingText closing{std::string(kRealTimeResultsEndText), {}};
  if (!windowOpen) {
    RealTimeResults r = FetchRealTimeResults(jv, reporter, softwareId, raceFileFields);
    const Note unreadInputs{.rank = 5, .label = "読めない週ファイル"};
    for (const std::string& f : r.unreadInputs) r.closing.notes.Add(unreadInputs, f);
    NoteRaceOdds(r.closing.notes, r.winOdds);
    NoteDayFetch(r.closing.notes, r.days);
    const Note failedFiles{.rank = 60, .label = "書き込めなかったファイル", .shown = kAllItems};
    for (const std::string& f : r.raceFiles.failedFiles) r.closing.notes.Add(failedFiles, f);
    const Note unreadFiles{.rank = 62, .label = "読めなかったファイル"};
    for (const std::string& f : r.raceFiles.unreadFiles) r.closing.notes.Add(unreadFiles, f);
    r.closing.text = closing.text;
    closing = r.closing;
    if (out) *out = std::move(r);
  }
  reporter.Closing("Text1", closing);
  return !windowOpen;
}

std::vector<std::string> RealTimeOddsSummaryLines(const RaceOddsFetchResult& r) {
  std::vector<std::string> out;
  out.push_back("real-time odds: races fetched " + std::to_string(r.races));
  for (size_t i = 0; i < r.files.size() && i < r.lines.size(); ++i)
    out.push_back("real-time odds " + r.files[i] + ": " + std::to_string(r.lines[i]) + " lines (" +
                  AppFile(r.files[i]).string() + ")");
  return out;
}

std::vector<std::string> DayFetchSummaryLines(const DayFetchResult& r) {
  std::vector<std::string> out;
  for (const DayFetch& d : r.days)
    out.push_back("race day " + d.date + ": races " + std::to_string(d.races) + ", runners " +
                  std::to_string(d.runners) + ", payouts " + std::to_string(d.payouts));
  return out;
}

std::vector<std::string> RealTimeResultsSummaryLines(const RealTimeResults& r) {
  std::vector<std::string> out = RealTimeOddsSummaryLines(r.winOdds);
  for (std::string& line : DayFetchSummaryLines(r.days)) out.push_back(std::move(line));
  for (const char* name : {oddsfiles::kRealTimeRaces, oddsfiles::kRealTimeRunners, oddsfiles::kRealTimePayouts})
    out.push_back(std::string("real-time records: ") + AppFile(name).string());
  if (r.raceFilesUpdated) {
    out.push_back("race files: horses updated " + std::to_string(r.raceFiles.runnerUpdates) + ", win odds updated " +
                  std::to_string(r.raceFiles.oddsUpdates) + ", no race file " +
                  std::to_string(r.raceFiles.missingRaceFiles) + ", no matching record " +
                  std::to_string(r.raceFiles.unmatched) + " (" + AppFile("RACE").string() + ")");
  }
  return out;
}

}  // namespace konshu
