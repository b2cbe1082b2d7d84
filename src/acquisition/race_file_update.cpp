#include "acquisition/race_file_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "acquisition/parsers.h"
#include "common/fileresult.h"
#include "common/horserecord.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/recordfile.h"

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
      if (const std::string why = WriteChangedRecords(*file); !why.empty())
        result_.failedFiles.push_back(RaceFileName(key) + why);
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
      // A race file not there is counted; one that cannot be read whole, or
      // holds a record that is not its race's, is named and left as it is.
      const std::string name = RaceFileName(raceKey);
      const std::filesystem::path path = AppFile(name);
      std::string bytes;
      ReadResult read = ReadWholeFile(path, bytes);
      if (read.whole()) read = CheckRaceFile(bytes, raceKey);
      if (read.whole()) {
        file = File{path, std::move(bytes), {}};
      } else if (!read.absent()) {
        result_.unreadFiles.push_back(name + read.Note());
        unread_.insert(raceKey);
      }
    }
    std::optional<File>& slot = files_.emplace(raceKey, std::move(file)).first->second;
    return slot ? &*slot : nullptr;
  }

  // Writes the file's changed records back in place: the file, read whole
  // just before, is opened again for writing only, without waiting on what
  // is no plain file (it is never made anew, and never read a second time).
  // Empty when written, else why not: what stands in the file's place now,
  // or the system's error of the open, a write or the close.
  std::string WriteChangedRecords(const File& file) const {
    InputFile out(file.path, O_WRONLY);
    if (!out.result()) return out.result().Note();
    WriteResult written;
    const size_t len = static_cast<size_t>(f_.recordLength);
    for (int64_t n : file.changed) {
      const std::string_view record = std::string_view(file.bytes).substr(static_cast<size_t>(n - 1) * len, len);
      if (WriteAllAt(out.fd(), record, static_cast<uint64_t>(n - 1) * len) != record.size()) {
        written = WriteResult::FromErrno();
        break;
      }
    }
    if (::close(out.Release()) != 0 && written) written = WriteResult::FromErrno();
    return written ? std::string() : written.Note();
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

// Run 0 of a record the prediction run made from the runner record alone:
// frame number, horse number and pedigree number, with zero bytes in its
// race id. None when the race id holds anything else than zero bytes (the
// record then carries, or lacks, its race's marks); else whether the
// record is such a runner's at record number `place`: CR LF at its end,
// digits in its numbers (without them it is of no kind) and the horse
// number of its place (another place's is another runner's).
std::optional<ReadResult> CheckRunnerWithoutRuns(std::string_view record, size_t place) {
  const Layout& layout = HorseRaceRecordLayout();
  static const Field raceId = layout.At("RunRaceId", 0), umaban = layout.At("RunUmaban", 0),
                     pedigree = layout.At("RunPedigreeNo", 0), frame = layout.At("RunFrameNo", 0);
  if (Cut(record, raceId).find_first_not_of('\0') != std::string_view::npos) return std::nullopt;
  if (!EndsInCrLf(record)) return ReadResult::NotWhole(ReadResult::Cut::kRecordEnds);
  const auto digits = [&](Field f) {
    const std::string_view v = Cut(record, f);
    return v.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(umaban) || !digits(pedigree) || !digits(frame))
    return ReadResult::NotWhole(ReadResult::Cut::kRecordKind);
  if (WholeNumber(Cut(record, umaban)) != static_cast<int64_t>(place))
    return ReadResult::NotWhole(ReadResult::Cut::kRecordOwner);
  return ReadResult{};
}

}  // namespace

RaceFileMarks RaceFileMarksOf(std::string_view raceKey) {
  const Layout& layout = HorseRaceRecordLayout();
  const Field year = layout.At("RunRaceId", 0, "Year"), raceNo = layout.At("RunRaceId", 0, "RaceNo");
  // Year (4), month-day (4) and racecourse (2) lie back to back in both.
  constexpr size_t kDayAndCourse = 10;
  return RaceFileMarks{
      .dayAndCourse = {.kindPos = year.pos, .kind = {}, .keyPos = year.pos, .key = raceKey.substr(0, kDayAndCourse)},
      .raceNo = {.kindPos = year.pos, .kind = {}, .keyPos = raceNo.pos, .key = raceKey.substr(kDayAndCourse)},
  };
}

ReadResult CheckRaceFile(std::string_view bytes, std::string_view raceKey) {
  const size_t length = static_cast<size_t>(kHorseRaceRecordLength);
  if (bytes.size() % length != 0) return ReadResult::NotWhole(ReadResult::Cut::kPartialRecord);
  const RaceFileMarks marks = RaceFileMarksOf(raceKey);
  for (size_t at = 0; at < bytes.size(); at += length) {
    const std::string_view record = bytes.substr(at, length);
    // A gap, never written: zero bytes only, the one record without marks.
    if (record.find_first_not_of('\0') == std::string_view::npos) continue;
    // A runner the prediction run wrote without past runs (its extended
    // structure file missing or damaged) has no run-0 race id: it is the
    // race's when it ends in CR LF and holds the horse of its place.
    if (const std::optional<ReadResult> runner = CheckRunnerWithoutRuns(record, at / length + 1)) {
      if (!*runner) return *runner;
      continue;
    }
    // Any other record is of no kind when it starts with a zero byte; else
    // it ends in CR LF and carries the race's key, as every record of a
    // file of one item carries its item's.
    if (const ReadResult whole = CheckRecords(record, length, true, marks.dayAndCourse); !whole) return whole;
    if (const ReadResult own = CheckRecordMarks(record, marks.raceNo); !own) return own;
  }
  return {};
}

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

RaceFileUpdateResult UpdateRaceFilesFromRealTime(const RunZeroFields& fields, std::string_view runners,
                                                 std::string_view winOdds) {
  RaceFileUpdateResult result;
  RaceFiles races(fields, result);
  const Layout& se = RaceRunnerLayout();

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

  // Win odds, record by record: they come after the runner records and win.
  const Layout& o1 = WinPlaceOddsLayout();
  const size_t o1Length = static_cast<size_t>(o1.size());
  for (size_t at = 0; at + o1Length <= winOdds.size(); at += o1Length) {
    const Record odds = ParseWinPlaceOdds(winOdds.substr(at, o1Length));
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
