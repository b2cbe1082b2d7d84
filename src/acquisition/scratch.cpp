#include "acquisition/scratch.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "acquisition/piece_file.h"
#include "common/fileresult.h"
#include "common/jvrecords.h"
#include "common/notes.h"
#include "common/appfolder.h"
#include "common/replacefile.h"
#include "common/step_inputs.h"
#include "common/recordfile.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

std::string_view Cut(std::string_view record, Field f) {
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

const KeyMaker& RaceKey() {
  static const KeyMaker key(RaceDetailLayout(), {"RaceId.VenueCode", "RaceId.Year", "RaceId.MeetingNo",
                                                 "RaceId.Nichiji", "RaceId.RaceNo"});
  return key;
}

const KeyMaker& RunnerKey() {
  static const KeyMaker key(RaceRunnerLayout(), {"RaceId.VenueCode", "RaceId.Year", "RaceId.MeetingNo",
                                                   "RaceId.Nichiji", "RaceId.RaceNo", "Umaban"});
  return key;
}

// A working copy mapped whole from before the fetch to the end of its
// rebuild: the job reads it once, and writes the files it rebuilds from it
// without a copy in memory. Its old file, when it is replaced, is removed
// and never written over while the mapping reads it.
struct WorkingCopy {
  const StepInput& input;  // its row of ScratchInputs()
  MappedFile map;

  const char* name() const { return input.file.c_str(); }
  int length() const { return static_cast<int>(input.recordLength); }

  // Maps the file and checks it whole, as its row says: the mapping the
  // job works from is the check's read. `failed` names a file the job
  // cannot go on with, and why.
  bool Load(std::string& failed) {
    map = MappedFile(AppFile(input.file));
    const ReadResult read = CheckAsDeclared(input, map.result(), map.view());
    const std::optional<InputProblem> problem = ProblemOfRead(input, read, map.view().size());
    if (!problem) return true;
    failed = problem->Named();
    map = MappedFile();
    return false;
  }
};

struct Kind {
  std::string_view fetched;  // the real-time file's records, as the day fetch put it in place
  const char* sorted;
  const KeyMaker& key;
};

// The fetched cancellations of one key: the last record of that key, which
// is what the working copy's records of that key end up holding, and how
// many there were (each is written over every record of the key in turn).
struct Cancellation {
  std::string record;
  int64_t times = 0;
};

// Takes the kind "9" records of the real-time file (read whole and checked
// before the fetch, the fetched records added) into the working copy
// (every record with the same key), writes the working copy back when it
// changed and rebuilds the sorted file without kinds "1" and "9". A record
// written over holds kind "9" afterwards, so the sorted file takes from the
// copy as it was only records no cancellation touches: their numbers, in
// order, are left in `kept`.
bool TakeCancellations(FileReplacementChain& replacements, const Kind& k, const WorkingCopy& copy,
                       std::vector<std::string>& cancelledKeys, int64_t& overwritten, std::vector<int64_t>& kept,
                       std::string& failedStep) {
  const Field kind = RaceDetailLayout()["DataKind"];  // position 3 in every record
  const size_t len = static_cast<size_t>(copy.length());
  std::vector<Cancellation> cancellations;
  std::vector<std::string> keys;                  // in the order they come first
  std::unordered_map<std::string, size_t> byKey;  // into `cancellations` and `keys`
  std::string key;
  for (size_t at = 0; at + len <= k.fetched.size(); at += len) {
    const std::string_view record = k.fetched.substr(at, len);
    if (Cut(record, kind) != "9") continue;
    k.key.Into(record, key);
    // A day fetched twice brings its cancellations twice: each key is listed once.
    const auto [it, added] = byKey.try_emplace(key, cancellations.size());
    if (added) {
      keys.push_back(key);
      cancellations.emplace_back();
    }
    Cancellation& c = cancellations[it->second];
    c.record.assign(record);
    ++c.times;
  }
  cancelledKeys = std::move(keys);

  // The working copy's records by number: written over (with the
  // cancellation of their key), or kept in the sorted file.
  const std::string_view records = copy.map.view();
  const size_t n = records.size() / len;
  std::vector<std::pair<size_t, size_t>> written;  // record index, cancellation
  kept.clear();
  kept.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view record = records.substr(i * len, len);
    if (!byKey.empty()) {
      k.key.Into(record, key);
      if (const auto it = byKey.find(key); it != byKey.end()) {
        written.emplace_back(i, it->second);
        overwritten += cancellations[it->second].times;
        continue;
      }
    }
    const std::string_view dataKind = Cut(record, kind);
    if (dataKind != "1" && dataKind != "9") kept.push_back(static_cast<int64_t>(i) + 1);
  }

  if (!written.empty()) {
    // The copy streams to its temporary in pieces: the system copies from
    // a piece in memory faster than from the mapping itself.
    const std::filesystem::path target = AppFile(copy.name());
    const int fd = replacements.Open(target, records.size(), OldFile::kMayBeRead);
    WriteResult put = replacements.result();
    if (fd >= 0) {
      PieceFile file(fd);
      auto next = written.begin();
      for (size_t i = 0; i < n; ++i) {
        if (next != written.end() && next->first == i) {
          file.Append(cancellations[next->second].record);
          ++next;
        } else {
          file.Append(records.substr(i * len, len));
        }
      }
      put = replacements.Put(target, file.Close());
    }
    if (!put) {
      failedStep = copy.name() + put.Note();
      return false;
    }
  }

  if (const WriteResult put =
          WriteRecordsInOrder(replacements, AppFile(k.sorted), records, copy.length(), kept, OldFile::kFree);
      !put) {
    failedStep = k.sorted + put.Note();
    return false;
  }
  return true;
}

}  // namespace

const InputTable& ScratchInputs() {
  static const InputTable table = [] {
    InputTable t = {LayoutRecords(weekfiles::kSortedRaces, RaceDetailLayout(), "RA", InputNeed::kRequired),
                    LayoutRecords(weekfiles::kSortedRacesCopy, RaceDetailLayout(), "RA", InputNeed::kRequired),
                    LayoutRecords(weekfiles::kSortedRunnersCopy, RaceRunnerLayout(), "SE", InputNeed::kMayBeEmpty),
                    StepInput::Lines(weekfiles::kPedigreeList, InputNeed::kOptional)};
    t.insert(t.end(), DayFileInputs().begin(), DayFileInputs().end());
    return t;
  }();
  return table;
}

ScratchWindowTexts ScratchWindowInitialTexts() { return {"中止処理 Ver.2024.6.29Z", "触れないで", "Text1"}; }

std::string RaceCancellationKey(std::string_view raceRecord) { return RaceKey()(raceRecord); }

std::string RunnerCancellationKey(std::string_view runnerRecord) { return RunnerKey()(runnerRecord); }

ScratchResult RunScratchProcessing(JvLink& jv, Reporter& reporter, std::string_view softwareId) {
  ScratchResult result;
  const InputTable& inputs = ScratchInputs();
  const DeclaredRead races = ReadDeclared(inputs[0], AppFolder::Get());
  if (const std::optional<InputProblem> problem = ProblemOfRead(inputs[0], races.read, races.bytes.size())) {
    result.failedStep = problem->Named();
    return result;
  }
  result.dates = LastRaceDatesOf(races.bytes);
  // The working copies are checked whole before anything is fetched, and
  // stay mapped for their work.
  WorkingCopy raceCopy{inputs[1], {}};
  WorkingCopy runnerCopy{inputs[2], {}};
  if (!raceCopy.Load(result.failedStep) || !runnerCopy.Load(result.failedStep)) return result;
  // So is the horse list the per-horse files are rebuilt for; without one
  // they are not rebuilt.
  std::optional<std::vector<std::string>> horses;
  {
    const DeclaredRead list = ReadDeclared(inputs[3], AppFolder::Get());
    if (const std::optional<InputProblem> problem = ProblemOfRead(inputs[3], list.read, list.bytes.size())) {
      result.failedStep = problem->Named();
      return result;
    }
    if (!list.read.absent()) horses = weekfiles::NumberListValues(list.bytes);
  }
  // The day fetch reads its files once and hands over what it put in place.
  std::array<std::string, 3> fetched;
  result.days = FetchRaceDays(jv, reporter, softwareId, result.dates, &fetched);
  // The sorted files are never rebuilt without the cancellations of a day
  // that could not be read: they stay as they were.
  if (!result.days.replaced) return result;

  FileReplacementChain replacements;
  std::vector<int64_t> kept;
  if (!TakeCancellations(replacements, {fetched[0], weekfiles::kSortedRaces, RaceKey()}, raceCopy,
                         result.cancelledRaces, result.raceRecordsOverwritten, kept, result.failedStep))
    return result;
  result.racesKept = static_cast<int64_t>(kept.size());
  raceCopy.map = MappedFile();
  fetched[0] = std::string();
  if (!TakeCancellations(replacements, {fetched[1], weekfiles::kSortedRunners, RunnerKey()},
                         runnerCopy, result.cancelledRunners, result.runnerRecordsOverwritten, kept,
                         result.failedStep))
    return result;
  result.runnersKept = static_cast<int64_t>(kept.size());
  // The per-horse files take the records just written to the sorted file.
  result.horseFiles = RebuildHorseFiles(reporter, replacements, std::move(horses), runnerCopy.map.view(), kept);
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
