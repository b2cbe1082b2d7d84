#include "acquisition/realtime.h"

#include <array>
#include <cstddef>
#include <iterator>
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

// The week race file a walk takes its races from, which the job cannot do
// without: race records, each marked "RA".
StepInput WalkedRaces(std::string_view file) {
  return LayoutRecords(std::string(file), RaceDetailLayout(), "RA", InputNeed::kRequired);
}

// A raw odds file: the delivered records of one odds kind, each as long as
// its kind's layout and ended by its own CR LF, marked with the kind. Its
// records there before are kept for a race whose reads fail; absent, it
// holds none.
StepInput RawOdds(const char* file, std::string_view kind) {
  return LayoutRecords(file, *LayoutForRecordType(kind), kind, InputNeed::kOptional);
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
// the file's records there before (`old`, read whole as the row declares)
// are kept for a race whose reads fail.
struct OddsRoute {
  std::string_view type;
  const StepInput& file;
  std::string_view old;
};

// The records of a raw odds file's bytes (whole records of `length` bytes)
// that belong to race `id`.
std::vector<std::string_view> RecordsOfRace(std::string_view all, size_t length, std::string_view id) {
  const Field raceId = RaceDetailLayout()["RaceId"];  // where every odds record has it too
  std::vector<std::string_view> out;
  for (size_t at = 0; length > 0 && at + length <= all.size(); at += length) {
    const std::string_view record = all.substr(at, length);
    if (Cut(record, raceId) == id) out.push_back(record);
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
  // When given, takes what is written to the first file, for the job's
  // later work: the file is never read again.
  std::string* kept = nullptr;

  void Append(size_t i, std::string_view record, RaceOddsFetchResult& result) {
    if (i == 0 && kept) kept->append(record);
    const WriteResult written = files[i]->Append(record);
    if (written) return;
    ++result.writeFailures;
    if (writeErrors[i]) writeErrors[i] = written;
  }
};

// Makes the new raw files (the old ones were read whole with the job's
// table); false when one cannot be made (named in `result`).
bool StartRawFiles(const std::vector<OddsRoute>& routes, RawFiles& raw, RaceOddsFetchResult& result) {
  for (const OddsRoute& r : routes) result.files.push_back(r.file.file);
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
// by its type to its raw file. The old files were read whole before (with
// the job's table); the new ones are made anew beside them and put in place
// at the end. A file that cannot be made stops the walk before anything is
// read. A race whose reads end in an error, or that brings a record not
// whole, is named and keeps the records it had. `kept`, when given, takes
// what is written to the first route's file.
RaceOddsFetchResult FetchRaceOdds(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                  const std::vector<std::string>& ids, const std::vector<OddsRoute>& routes,
                                  std::string* kept = nullptr) {
  RaceOddsFetchResult result;
  RawFiles raw;
  raw.kept = kept;
  if (!StartRawFiles(routes, raw, result)) return result;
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
        for (const std::string_view record : RecordsOfRace(routes[i].old, routes[i].file.recordLength, id))
          raw.Append(i, record, result);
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

std::vector<std::string> LastRaceIdsOf(std::string_view records) {
  std::vector<std::string> ids;
  const int64_t n = static_cast<int64_t>(records.size() / kRaceDetailSize);
  const Field id = RaceDetailLayout()["RaceId"];
  for (int64_t k = n; k >= 1 && k > n - kWalkRecords; --k) ids.emplace_back(Cut(RecordOf(records, k), id));
  return ids;
}

std::vector<std::string> LastRaceDatesOf(std::string_view records) {
  std::vector<std::string> dates;
  const int64_t n = static_cast<int64_t>(records.size() / kRaceDetailSize);
  if (n == 0) return dates;
  const Field year = RaceDetailLayout()["RaceId.Year"], monthDay = RaceDetailLayout()["RaceId.MonthDay"];
  auto dateOf = [&](int64_t k) {
    const std::string_view r = RecordOf(records, k);
    return std::string(Cut(r, year)) + std::string(Cut(r, monthDay));
  };
  dates.push_back(dateOf(n));
  for (int64_t k = n; k >= 2 && k > n - kWalkRecords && dates.size() < kMaxRaceDates; --k) {
    const std::string before = dateOf(k - 1);
    if (before != dateOf(k)) dates.push_back(before);
  }
  return dates;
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

// The day files as their rows of DayFileInputs() read them (`reads`, in
// that order): what each holds. False when one that is there cannot be
// read whole (named in `result`, and the files stay as they were).
bool TakeDayFiles(DayFiles& files, std::vector<DeclaredRead>&& reads, DayFetchResult& result) {
  for (size_t i = 0; i < files.size(); ++i) {
    DayFile& f = files[i];
    if (const std::optional<InputProblem> problem = ProblemOfRead(f.input, reads[i].read, reads[i].bytes.size()))
      result.unreadFiles.push_back(problem->Named());
    f.made = !reads[i].read.absent();
    f.bytes = std::move(reads[i].bytes);
  }
  result.replaced = result.unreadFiles.empty();
  return result.replaced;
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

// The day fetch from what the files held before (`files`, read whole),
// which then hold what the days added too. The fetched records are added
// to what the files hold, and the files are replaced whole at the end, only
// when every day was read whole: a day that could not be read keeps them
// as they were, and so does a killed job. A day without records creates no
// file.
void FetchDaysInto(JvLink& jv, Reporter& reporter, std::string_view softwareId, const std::vector<std::string>& dates,
                   DayFiles& files, DayFetchResult& result) {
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
}

DayFiles DayFilesOfRows() {
  const InputTable& rows = DayFileInputs();
  return DayFiles{{{rows[0], {}}, {rows[1], {}}, {rows[2], {}}}};
}

}  // namespace

DayFetchResult FetchRaceDays(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                             const std::vector<std::string>& dates, std::array<std::string, 3>* held) {
  DayFetchResult result;
  DayFiles files = DayFilesOfRows();
  std::vector<DeclaredRead> reads;
  (void)ReadInputs(DayFileInputs(), AppFolder::Get(), reads);  // each told by TakeDayFiles
  if (TakeDayFiles(files, std::move(reads), result)) FetchDaysInto(jv, reporter, softwareId, dates, files, result);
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

const InputTable& RealTimeOddsInputs() {
  static const InputTable table = {
      WalkedRaces(weekfiles::kSortedRaces), RawOdds(oddsfiles::kRealTimeTrifecta, "O6"),
      RawOdds(oddsfiles::kRealTimeTrio, "O5"), RawOdds(oddsfiles::kRealTimeExacta, "O4"),
      RawOdds(oddsfiles::kRealTimeQuinella, "O2")};
  return table;
}

const InputTable& RealTimeResultsInputs() {
  static const InputTable table = [] {
    InputTable t = {WalkedRaces(weekfiles::kRaces), WalkedRaces(weekfiles::kSortedRaces),
                    RawOdds(oddsfiles::kRealTimeWin, "O1")};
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
  // The whole table is read, once each, before anything is fetched: an
  // input it cannot go on with is named, and nothing is written.
  const InputTable& inputs = RealTimeOddsInputs();
  std::vector<DeclaredRead> reads;
  const std::vector<InputProblem> problems = ReadInputs(inputs, AppFolder::Get(), reads);
  for (const InputProblem& problem : problems) {
    if (problem.file == inputs[0].file) {
      r.unreadInput = problem.Named();
    } else {
      r.failedFiles.push_back(problem.Named());
    }
  }
  if (problems.empty()) {
    r = FetchRaceOdds(jv, reporter, softwareId, LastRaceIdsOf(reads[0].bytes),
                      {{"O6", inputs[1], reads[1].bytes},
                       {"O5", inputs[2], reads[2].bytes},
                       {"O4", inputs[3], reads[3].bytes},
                       {"O2", inputs[4], reads[4].bytes}});
  }
  r.closing.text = kRealTimeOddsEndText;
  NoteRaceOdds(r.closing.notes, r);
  reporter.Closing("Text1", r.closing);
  return r;
}

RealTimeResults FetchRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                     const RunZeroFields* raceFileFields) {
  RealTimeResults result;
  // The whole table is read, once each, before anything is fetched: an
  // input it cannot go on with is named, and nothing is written (not even
  // the win odds, which are fetched first). Each input is named where its
  // part of the job names it.
  const InputTable& inputs = RealTimeResultsInputs();
  std::vector<DeclaredRead> reads;
  const std::vector<InputProblem> problems = ReadInputs(inputs, AppFolder::Get(), reads);
  for (const InputProblem& problem : problems) {
    if (problem.file == inputs[0].file || problem.file == inputs[1].file) {
      result.unreadInputs.push_back(problem.Named());
    } else if (problem.file == inputs[2].file) {
      result.winOdds.failedFiles.push_back(problem.Named());
    }
  }
  // The day files, rows 3 to 5: those not whole are named with the day fetch.
  DayFiles days = DayFilesOfRows();
  std::vector<DeclaredRead> dayReads(std::make_move_iterator(reads.begin() + 3), std::make_move_iterator(reads.end()));
  TakeDayFiles(days, std::move(dayReads), result.days);
  if (!problems.empty()) return result;

  // What the job writes to O1RIALTIME.dat and the day files is kept for the
  // race files: neither is read again.
  std::string winOdds;
  result.winOdds = FetchRaceOdds(jv, reporter, softwareId, LastRaceIdsOf(reads[0].bytes),
                                 {{"O1", inputs[2], reads[2].bytes}}, &winOdds);
  FetchDaysInto(jv, reporter, softwareId, LastRaceDatesOf(reads[1].bytes), days, result.days);
  // The race files are updated from whole real-time files only: when a day
  // or the win odds could not be put in place, they stay as they were.
  if (raceFileFields && result.days.replaced && result.winOdds.failedFiles.empty() &&
      result.winOdds.writeFailures == 0) {
    result.raceFiles = UpdateRaceFilesFromRealTime(*raceFileFields, days[1].bytes, winOdds);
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
