#include "acquisition/race_file_update.h"

#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "acquisition/odds_files.h"
#include "acquisition/parsers.h"
#include "common/fileresult.h"
#include "common/horserecord.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu {
namespace {

std::string_view Cut(std::string_view record, Field f) {
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

// The race files touched by the job, each read once.
class RaceFiles {
 public:
  RaceFiles(const RunZeroFields& fields, RaceFileUpdateResult& result) : f_(fields), result_(result) {}

  // Record `horse` of the race's file when it is this horse's record:
  // written, and its run-0 horse number equal to `umaban`.
  std::string* Find(const std::string& raceKey, std::string_view umaban) {
    File* file = Load(raceKey);
    if (!file) {
      if (!Unread(raceKey)) ++result_.missingRaceFiles;
      return nullptr;
    }
    const std::optional<int64_t> n = WholeNumber(umaban);
    const size_t len = static_cast<size_t>(f_.recordLength);
    if (!n || *n < 1 || static_cast<size_t>(*n) * len > file->bytes.size()) {
      ++result_.unmatched;
      return nullptr;
    }
    std::string_view record = std::string_view(file->bytes).substr(static_cast<size_t>(*n - 1) * len, len);
    if (record.find_first_not_of('\0') == std::string_view::npos || Cut(record, f_.umaban) != umaban) {
      ++result_.unmatched;
      return nullptr;
    }
    file->changed.insert(*n);
    scratch_.assign(record);
    current_ = {file, *n};
    return &scratch_;
  }
  // Puts the record Find gave back into its file's bytes.
  void Keep() {
    const size_t len = static_cast<size_t>(f_.recordLength);
    current_.first->bytes.replace(static_cast<size_t>(current_.second - 1) * len, len, scratch_);
  }

  void WriteBack() {
    for (auto& [key, file] : files_) {
      if (!file || file->changed.empty()) continue;
      RecordFile out(file->path, f_.recordLength);
      // The system's error of the open or write that failed, named with the file.
      WriteResult written = out.opened() ? WriteResult() : WriteResult::Failed(out.opened().error());
      const size_t len = static_cast<size_t>(f_.recordLength);
      for (int64_t n : file->changed)
        if (written) written = out.Write(n, std::string_view(file->bytes).substr(static_cast<size_t>(n - 1) * len, len));
      if (!written) result_.failedFiles.push_back("RACE/" + key + ".dat" + written.Note());
    }
  }

 private:
  struct File {
    std::filesystem::path path;
    std::string bytes;
    std::set<int64_t> changed;
  };
  File* Load(const std::string& raceKey) {
    auto it = files_.find(raceKey);
    if (it != files_.end()) return it->second ? &*it->second : nullptr;
    std::optional<File> file;
    if (IsRaceKey(raceKey)) {
      // A race file not there is counted; one that cannot be read whole is
      // named and left as it is.
      const std::filesystem::path path = AppFile("RACE/" + raceKey + ".dat");
      std::string bytes;
      ReadResult read = ReadWholeFile(path, bytes);
      if (read.whole()) read = CheckRecords(bytes, static_cast<size_t>(f_.recordLength), false);
      if (read.whole()) {
        file = File{path, std::move(bytes), {}};
      } else if (!read.absent()) {
        result_.unreadFiles.push_back("RACE/" + raceKey + ".dat" + read.Note());
        unread_.insert(raceKey);
      }
    }
    std::optional<File>& slot = files_.emplace(raceKey, std::move(file)).first->second;
    return slot ? &*slot : nullptr;
  }

 public:
  bool Unread(const std::string& raceKey) const { return unread_.count(raceKey) != 0; }

 private:
  std::set<std::string> unread_;
  const RunZeroFields& f_;
  RaceFileUpdateResult& result_;
  std::map<std::string, std::optional<File>> files_;
  std::string scratch_;
  std::pair<File*, int64_t> current_{nullptr, 0};
};

}  // namespace

RunZeroFields RaceFileRunZeroFields() {
  const Layout& layout = HorseRaceRecordLayout();
  RunZeroFields f;
  f.recordLength = layout.size();
  f.umaban = layout.At("RunUmaban", 0);
  f.arrivalOrder = layout.At("RunArrivalOrder", 0);
  f.tanshoNinki = layout.At("RunTanshoNinki", 0);
  f.tanshoOdds = layout.At("RunTanshoOdds", 0);
  f.sohaTime = layout.At("RunSohaTime", 0);
  f.last3F = layout.At("RunLast3F", 0);
  return f;
}

RaceFileUpdateResult UpdateRaceFilesFromRealTime(const RunZeroFields& fields) {
  RaceFileUpdateResult result;
  RaceFiles races(fields, result);

  // The real-time files are read whole before any race file changes: one
  // not there gives nothing; one that cannot be read whole stops the updates.
  const Layout& se = RaceRunnerLayout();
  std::string runners;
  const ReadResult runnersRead = ReadRecordInput(AppFile(oddsfiles::kRealTimeRunners), static_cast<size_t>(se.size()), runners);
  if (!runnersRead.whole() && !runnersRead.absent())
    result.unreadFiles.push_back(oddsfiles::kRealTimeRunners + runnersRead.Note());
  std::vector<std::string> lines;
  const ReadResult linesRead = ReadLineInput(AppFile(oddsfiles::kRealTimeWin), lines);
  if (!linesRead.whole() && !linesRead.absent())
    result.unreadFiles.push_back(oddsfiles::kRealTimeWin + linesRead.Note());
  if (!result.unreadFiles.empty()) return result;

  // Runner records, from the first.
  for (size_t at = 0; at + static_cast<size_t>(se.size()) <= runners.size(); at += static_cast<size_t>(se.size())) {
    const Record runner(se, std::string_view(runners).substr(at, static_cast<size_t>(se.size())));
    std::string* record = races.Find(RaceKeyOf(runner), runner.View("Umaban"));
    if (!record) continue;
    PutField(*record, fields.arrivalOrder, runner.View("ArrivalOrder"));
    PutField(*record, fields.tanshoNinki, runner.View("TanshoNinki"));
    PutField(*record, fields.tanshoOdds, runner.View("TanshoOdds"));
    PutField(*record, fields.sohaTime, runner.View("SohaTime"));
    PutField(*record, fields.last3F, runner.View("Last3F"));
    races.Keep();
    ++result.runnerUpdates;
  }

  // Win odds, line by line: they come after the runner records and win.
  const Layout& o1 = WinPlaceOddsLayout();
  for (const std::string& line : lines) {
    const Record odds = ParseWinPlaceOdds(line);
    const std::string raceKey = RaceKeyOf(odds);
    for (int k = 0; k < 28; ++k) {
      const std::string_view umaban = odds.View(o1.At("TanshoOdds", k, "Umaban"));
      if (LeadingNumber(umaban) == 0) continue;
      std::string* record = races.Find(raceKey, umaban);
      if (!record) continue;
      PutField(*record, fields.tanshoNinki, odds.View(o1.At("TanshoOdds", k, "Ninki")));
      PutField(*record, fields.tanshoOdds, odds.View(o1.At("TanshoOdds", k, "Odds")));
      races.Keep();
      ++result.oddsUpdates;
    }
  }
  races.WriteBack();
  return result;
}

}  // namespace konshu
