#include "acquisition/scratch.h"

#include <algorithm>
#include <system_error>

#include "acquisition/odds_files.h"
#include "common/fileresult.h"
#include "common/jvrecords.h"
#include "common/notes.h"
#include "common/appfolder.h"
#include "common/replacefile.h"
#include "common/recordfile.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

std::string_view Cut(std::string_view record, Field f) {
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

std::string JoinFields(std::string_view record, const Layout& layout, std::initializer_list<const char*> names) {
  std::string key;
  for (const char* n : names) key.append(Cut(record, layout[n]));
  return key;
}

// The whole records of a file; nothing when it does not exist (it is not
// created). nullopt, with `failed` naming it and why, when it is there and
// cannot be read whole.
std::optional<std::string> LoadWhole(std::string_view name, int length, std::string& failed) {
  std::string bytes;
  const ReadResult read = ReadRecordInput(AppFile(name), static_cast<size_t>(length), bytes);
  if (read.absent()) return std::string();
  if (!read.whole()) {
    failed = std::string(name) + read.Note();
    return std::nullopt;
  }
  return bytes;
}

// The rebuilt file is written aside and put in place only when whole, so a
// failure keeps the file as it was. The job's files go through one chain:
// each old file taken out is written over as the next one's new file (the
// job reads copies of them, never the files themselves).
WriteResult ReplaceWhole(FileReplacementChain& replacements, std::string_view name, std::string_view bytes) {
  return replacements.Replace(AppFile(name), bytes, OldFile::kFree);
}

struct Kind {
  const char* realTime;    // the fetched records
  const char* workingCopy;
  const char* sorted;
  int length;
  std::string (*key)(std::string_view);
};

// Takes the kind "9" records of the real-time file into the working copy
// (every record with the same key), writes the working copy back when it
// changed and rebuilds the sorted file without kinds "1" and "9".
bool TakeCancellations(FileReplacementChain& replacements, const Kind& k, std::vector<std::string>& cancelledKeys,
                       int64_t& overwritten, int64_t& kept, std::string& failedStep, std::string& rebuilt) {
  const Field kind = RaceDetailLayout()["DataKind"];  // position 3 in every record
  const std::optional<std::string> fetched = LoadWhole(k.realTime, k.length, failedStep);
  if (!fetched) return false;
  std::optional<std::string> copy = LoadWhole(k.workingCopy, k.length, failedStep);
  if (!copy) return false;
  const size_t len = static_cast<size_t>(k.length);
  const size_t n = copy->size() / len;
  std::vector<std::string> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = k.key(std::string_view(*copy).substr(i * len, len));

  for (size_t c = 0; c + len <= fetched->size(); c += len) {
    const std::string_view record = std::string_view(*fetched).substr(c, len);
    if (Cut(record, kind) != "9") continue;
    const std::string key = k.key(record);
    // A day fetched twice brings its cancellations twice: each key is listed once.
    if (std::find(cancelledKeys.begin(), cancelledKeys.end(), key) == cancelledKeys.end()) cancelledKeys.push_back(key);
    for (size_t i = 0; i < n; ++i) {
      if (keys[i] != key) continue;
      copy->replace(i * len, len, record);
      ++overwritten;
    }
  }
  if (const WriteResult written = overwritten > 0 ? ReplaceWhole(replacements, k.workingCopy, *copy) : WriteResult();
      !written) {
    failedStep = k.workingCopy + written.Note();
    return false;
  }

  rebuilt.clear();
  rebuilt.reserve(copy->size());
  for (size_t i = 0; i < n; ++i) {
    const std::string_view record = std::string_view(*copy).substr(i * len, len);
    const std::string_view dataKind = Cut(record, kind);
    if (dataKind == "1" || dataKind == "9") continue;
    rebuilt.append(record);
    ++kept;
  }
  if (const WriteResult written = ReplaceWhole(replacements, k.sorted, rebuilt); !written) {
    failedStep = k.sorted + written.Note();
    return false;
  }
  return true;
}

}  // namespace

ScratchWindowTexts ScratchWindowInitialTexts() { return {"中止処理 Ver.2024.6.29Z", "触れないで", "Text1"}; }

std::string RaceCancellationKey(std::string_view raceRecord) {
  return JoinFields(raceRecord, RaceDetailLayout(),
                    {"RaceId.VenueCode", "RaceId.Year", "RaceId.MeetingNo", "RaceId.Nichiji", "RaceId.RaceNo"});
}

std::string RunnerCancellationKey(std::string_view runnerRecord) {
  return JoinFields(runnerRecord, RaceRunnerLayout(),
                    {"RaceId.VenueCode", "RaceId.Year", "RaceId.MeetingNo", "RaceId.Nichiji", "RaceId.RaceNo",
                     "Umaban"});
}

ScratchResult RunScratchProcessing(JvLink& jv, Reporter& reporter, std::string_view softwareId) {
  ScratchResult result;
  if (const ReadResult read = LastRaceDates(result.dates); !read.whole() && !read.absent()) {
    result.failedStep = weekfiles::kSortedRaces + read.Note();
    return result;
  }
  // The working copies, when there, are checked whole before anything is
  // fetched (read through a buffer: each is read for its work later).
  for (const auto& [copy, length] : {std::pair{weekfiles::kSortedRacesCopy, kRaceDetailSize},
                                     std::pair{weekfiles::kSortedRunnersCopy, kRaceRunnerSize}}) {
    if (const ReadResult read = CheckRecordInput(AppFile(copy), static_cast<size_t>(length));
        !read.whole() && !read.absent()) {
      result.failedStep = copy + read.Note();
      return result;
    }
  }
  result.days = FetchRaceDays(jv, reporter, softwareId, result.dates);
  // The sorted files are never rebuilt without the cancellations of a day
  // that could not be read: they stay as they were.
  if (!result.days.replaced) return result;

  FileReplacementChain replacements;
  const Kind races{oddsfiles::kRealTimeRaces, weekfiles::kSortedRacesCopy, weekfiles::kSortedRaces, kRaceDetailSize,
                   RaceCancellationKey};
  std::string sortedRaces, sortedRunners;
  if (!TakeCancellations(replacements, races, result.cancelledRaces, result.raceRecordsOverwritten, result.racesKept,
                         result.failedStep, sortedRaces))
    return result;
  const Kind runners{oddsfiles::kRealTimeRunners, weekfiles::kSortedRunnersCopy, weekfiles::kSortedRunners,
                     kRaceRunnerSize, RunnerCancellationKey};
  if (!TakeCancellations(replacements, runners, result.cancelledRunners, result.runnerRecordsOverwritten, result.runnersKept,
                         result.failedStep, sortedRunners))
    return result;
  result.horseFiles = RebuildHorseFiles(reporter, replacements, sortedRunners);
  return result;
}

ScratchResult InitScratchWindow(JvLink& jv, Reporter& reporter, std::string_view softwareId) {
  reporter.Status("Text1", kScratchStartText);
  reporter.Pump();
  ScratchResult r = RunScratchProcessing(jv, reporter, softwareId);
  r.closing.text = kScratchEndText;
  Notes& notes = r.closing.notes;
  if (!r.failedStep.empty()) notes.Add(Note{.label = r.failedStep + "の処理に失敗したため中止処理を終えました"});
  if (r.days.error) notes.Add(Note{.label = "JVInit・JVReadエラー", .told = true});
  for (const std::string& e : r.days.readErrors)
    notes.Add(Note{.rank = 1, .label = "読み込みエラー", .colon = "", .shown = kAllItems, .items = {e}});
  const Note damagedDays{.rank = 2, .label = "壊れたレコードのある日"};
  for (const std::string& d : r.days.damagedDays) notes.Add(damagedDays, d);
  const Note unreadFiles{.rank = 3, .label = "読めない速報ファイル"};
  for (const std::string& f : r.days.unreadFiles) notes.Add(unreadFiles, f);
  if (r.days.writeFailures > 0)
    notes.Count(Note{.rank = 4, .label = "書き込めなかったレコード", .counter = "件"}, r.days.writeFailures);
  const Note failedFiles{.rank = 5, .label = "書き込めなかったファイル"};
  for (const std::string& f : r.days.failedFiles) notes.Add(failedFiles, f);
  if (!r.days.replaced) notes.Add(Note{.rank = 6, .label = "中止処理をせずファイルは前回のままです"});
  notes.Take(r.horseFiles.SkipNotes());
  reporter.Closing("Text1", r.closing);
  return r;
}

std::vector<std::string> ScratchSummaryLines(const ScratchResult& r) {
  std::vector<std::string> out = DayFetchSummaryLines(r.days);
  auto keys = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& k : v) s += " " + k;
    return s.empty() ? std::string(" none") : s;
  };
  out.push_back("cancelled races:" + keys(r.cancelledRaces));
  out.push_back("cancelled runners:" + keys(r.cancelledRunners));
  out.push_back("sorted files after the scratch: races " + std::to_string(r.racesKept) + ", runners " +
                std::to_string(r.runnersKept) + ", per-horse files " + std::to_string(r.horseFiles.horses));
  return out;
}

}  // namespace konshu
