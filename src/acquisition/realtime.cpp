#include "acquisition/realtime.h"

#include <memory>
#include <optional>
#include <system_error>

#include "acquisition/fetch_week.h"
#include "acquisition/odds_files.h"
#include "acquisition/parsers.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/paths.h"
#include "common/recordfile.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

// How far back the walks look.
constexpr int64_t kWalkRecords = 97;
constexpr size_t kMaxRaceDates = 3;
// Reads of one race's real-time odds.
constexpr int kMaxRaceReads = 6;

// The whole records of a race file, or nothing when it does not exist.
std::string ExistingRaceRecords(std::string_view name) {
  const std::filesystem::path path = AppFile(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::string bytes;
  (void)ReadWholeFile(path, bytes);  // unreadable taken for no records
  bytes.resize(bytes.size() - bytes.size() % static_cast<size_t>(kRaceDetailSize));
  return bytes;
}

std::string_view RecordOf(std::string_view bytes, int64_t k) {
  return bytes.substr(static_cast<size_t>(k - 1) * kRaceDetailSize, kRaceDetailSize);
}

std::string_view Cut(std::string_view record, Field f) {
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

struct OddsRoute {
  std::string_view type;
  const char* file;
};

// The 0B30 walk: for each race id, at most six reads, each record routed
// by its type to its raw file; the files are emptied first.
RaceOddsFetchResult FetchRaceOdds(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                  std::string_view raceFileName, const std::vector<OddsRoute>& routes) {
  RaceOddsFetchResult result;
  std::vector<std::unique_ptr<oddsfiles::RawOddsAppender>> files;
  for (const OddsRoute& r : routes) {
    result.files.push_back(r.file);
    files.push_back(std::make_unique<oddsfiles::RawOddsAppender>(AppFile(r.file)));
  }
  std::string buffer;
  for (const std::string& id : LastRaceIds(raceFileName)) {
    if (!JvRaceId::FromText(id)) {
      ++result.badIds;
      continue;
    }
    if (InitDataClient(jv, reporter, softwareId)) result.initError = true;
    jv.RealTimeOpen(kRealTimeRaceOdds, id);
    ++result.races;
    buffer.assign(static_cast<size_t>(kJvReadBufferSize), '\0');
    for (int read = 0; read < kMaxRaceReads; ++read) {
      std::string fileName;
      const int r = jv.JVRead(buffer, kJvReadBufferSize, fileName);
      if (r <= 0) {
        // A race without real-time data leaves nothing open: no error.
        if (r != kJvReadEndOfData && r != kJvReadNextFile && r != kJvReadNothingOpen) ++result.readErrors;
        break;
      }
      const std::string_view type = std::string_view(buffer).substr(0, 2);
      for (size_t i = 0; i < routes.size(); ++i) {
        if (type != routes[i].type) continue;
        if (!files[i]->Append(buffer)) ++result.writeFailures;
        break;
      }
    }
    jv.Close();
  }
  for (const auto& f : files) result.lines.push_back(f->lines());
  return result;
}

std::string RaceOddsNote(const RaceOddsFetchResult& r) {
  std::string note;
  if (r.readErrors > 0) note += "（読み込みエラーで終えたレース " + std::to_string(r.readErrors) + "件）";
  if (r.badIds > 0) note += "（レースIDが16桁の数字でないレコード " + std::to_string(r.badIds) + "件）";
  if (r.writeFailures > 0) note += "（書き込めなかったレコード " + std::to_string(r.writeFailures) + "件）";
  return note;
}

std::string DayFetchNote(const DayFetchResult& r) {
  std::string note;
  if (!r.readErrors.empty()) {
    note += "（読み込みエラーで終えた日:";
    for (const std::string& e : r.readErrors) note += " " + e;
    note += "）";
  }
  if (r.writeFailures > 0) note += "（書き込めなかったレコード " + std::to_string(r.writeFailures) + "件）";
  return note;
}

}  // namespace

std::vector<std::string> LastRaceIds(std::string_view raceFileName) {
  const std::string bytes = ExistingRaceRecords(raceFileName);
  const int64_t n = static_cast<int64_t>(bytes.size() / kRaceDetailSize);
  const Field id = RaceDetailLayout()["RaceId"];
  std::vector<std::string> ids;
  for (int64_t k = n; k >= 1 && k > n - kWalkRecords; --k) ids.emplace_back(Cut(RecordOf(bytes, k), id));
  return ids;
}

std::vector<std::string> LastRaceDates() {
  const std::string bytes = ExistingRaceRecords(weekfiles::kSortedRaces);
  const int64_t n = static_cast<int64_t>(bytes.size() / kRaceDetailSize);
  std::vector<std::string> dates;
  if (n == 0) return dates;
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
  return dates;
}

DayFetchResult FetchRaceDays(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                             const std::vector<std::string>& dates) {
  DayFetchResult result;
  // Opened on the first record each receives: a day without records
  // creates no file.
  std::optional<RecordFile> races, runners, payouts;
  auto append = [&](std::optional<RecordFile>& file, const char* name, int length, const Record& stored,
                    int64_t& counter) {
    if (!file) file.emplace(AppFile(name), length);
    if (file->Append(stored.bytes())) {
      ++counter;
    } else {
      ++result.writeFailures;
    }
  };
  std::string buffer;
  bool errorShown = false;
  for (const std::string& date : dates) {
    DayFetch day;
    day.date = date;
    if (InitDataClient(jv, reporter, softwareId)) result.error = true;
    jv.RealTimeOpen(kRealTimeDay, date);
    buffer.assign(static_cast<size_t>(kJvReadBufferSize), '\0');
    for (;;) {
      std::string fileName;
      const int r = jv.JVRead(buffer, kJvReadBufferSize, fileName);
      if (r > 0) {
        const std::string_view record(buffer);
        const std::string_view type = record.substr(0, 2);
        if (type == "RA") {
          append(races, oddsfiles::kRealTimeRaces, kRaceDetailSize, CopyRaceDetailFields(ParseRaceDetail(record)),
                 day.races);
        } else if (type == "SE") {
          append(runners, oddsfiles::kRealTimeRunners, kRaceRunnerSize, CopyRaceRunnerFields(ParseRaceRunner(record)),
                 day.runners);
        } else if (type == "HR") {
          append(payouts, oddsfiles::kRealTimePayouts, kPayoutSize, CopyPayoutFields(ParsePayout(record)),
                 day.payouts);
        }
        continue;
      }
      if (r == kJvReadNextFile) continue;
      if (r == kJvReadEndOfData || r == kJvReadNothingOpen) break;
      // Any other result ends the date; the message is shown once per job.
      if (!errorShown) reporter.Message("JVReadエラー。 RC=" + std::to_string(r));
      errorShown = true;
      result.error = true;
      result.readErrors.push_back(date + " RC=" + std::to_string(r));
      break;
    }
    jv.Close();
    result.days.push_back(day);
  }
  return result;
}

RealTimeMenuTexts RealTimeMenuInitialTexts() {
  return {"速報 Ver.2024.7.8", "Ⅱ　速報オッズ情報", "Ⅲ　速報着順等情報", "設定ODDS", "Text1"};
}

RealTimeResultsWindowTexts RealTimeResultsWindowInitialTexts() {
  return {"2024.6.29Z", "速報払戻・単勝･着順取得", "速報払戻単勝着順所得完了"};
}

RaceOddsFetchResult FetchRealTimeOdds(JvLink& jv, Reporter& reporter, std::string_view softwareId) {
  reporter.Status("Text1", "速報オッズ取得を開始します。。。。。。");
  reporter.Pump();
  RaceOddsFetchResult r = FetchRaceOdds(jv, reporter, softwareId, weekfiles::kSortedRaces,
                                        {{"O6", oddsfiles::kRealTimeTrifecta},
                                         {"O5", oddsfiles::kRealTimeTrio},
                                         {"O4", oddsfiles::kRealTimeExacta},
                                         {"O2", oddsfiles::kRealTimeQuinella}});
  reporter.Status("Text1", "速報オッズ取得完了" + RaceOddsNote(r));
  return r;
}

std::string RealTimeResults::SkipNote() const {
  std::string note = RaceOddsNote(winOdds) + DayFetchNote(days);
  if (!raceFiles.failedFiles.empty()) {
    note += "（書き込めなかったファイル:";
    for (const std::string& f : raceFiles.failedFiles) note += " " + f;
    note += "）";
  }
  return note;
}

RealTimeResults FetchRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId,
                                     const RunZeroFields* raceFileFields) {
  RealTimeResults result;
  result.winOdds =
      FetchRaceOdds(jv, reporter, softwareId, weekfiles::kRaces, {{"O1", oddsfiles::kRealTimeWin}});
  result.days = FetchRaceDays(jv, reporter, softwareId, LastRaceDates());
  if (raceFileFields) {
    result.raceFiles = UpdateRaceFilesFromRealTime(*raceFileFields);
    result.raceFilesUpdated = true;
  }
  return result;
}

bool ShowRealTimeResults(JvLink& jv, Reporter& reporter, std::string_view softwareId, bool windowOpen,
                         RealTimeResults* out, const RunZeroFields* raceFileFields) {
  reporter.Status("Text1", "速報払戻等取得を開始します。。。。。");
  reporter.Pump();
  std::string note;
  if (!windowOpen) {
    RealTimeResults r = FetchRealTimeResults(jv, reporter, softwareId, raceFileFields);
    note = r.SkipNote();
    if (out) *out = std::move(r);
  }
  reporter.Status("Text1", "速報払戻等取得及び処理完了" + note);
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
