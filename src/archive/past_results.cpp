#include "archive/past_results.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "archive/archive_walk.h"
#include "common/appfolder.h"
#include "common/codec.h"
#include "common/fileresult.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "exports/external_index.h"
#include "prediction/race_list.h"
#include "prediction/started_files.h"

namespace konshu {
namespace {

constexpr int kHeadFields = 6;
constexpr int kHorseSlots = 19;
constexpr int kHorseSearchSteps = 1000;
constexpr size_t kRaceLineValues = 9;   // the race line's fields 2-10
constexpr size_t kHorseLineValues = 13; // the horse line's fields 2-14

// The six head fields of a hit summary joined: the entry's text before its
// blanks and key (CP932). nullopt when its first field is empty.
std::optional<std::string> HeadText(std::string_view bytes) {
  const std::vector<std::string> values = SplitInputValues(bytes);
  if (values.empty() || values[0].empty()) return std::nullopt;
  std::string head;
  for (size_t i = 0; i < values.size() && i < kHeadFields; ++i) head += values[i];
  return head;
}

// Seconds of an estimated time "m.ss.hh": its first character as minutes and
// its last five characters as seconds, held in single precision.
float EstimatedSeconds(std::string_view time) {
  const double minutes = LeadingNumber(time.substr(0, 1));
  const double seconds = LeadingNumber(RightChars(time, 5));
  return static_cast<float>(minutes * 60 + seconds);
}

// Metres per hour over `distance` metres in `seconds`; 0 when the time gives
// no positive seconds; nullopt when the speed is beyond a whole number (a
// damaged distance or time).
std::optional<int64_t> IndexSpeed(int64_t distance, float seconds) {
  if (!(seconds > 0)) return 0;
  return CheckedWholePart(3600.0 * static_cast<double>(distance) / static_cast<double>(seconds));
}

class ValueStream {
 public:
  explicit ValueStream(std::vector<std::string> values) : values_(std::move(values)) {}
  bool AtEnd() const { return next_ >= values_.size(); }
  const std::string& Peek() const { return values_[next_]; }
  // The next value; a read past the end gives the empty text.
  std::string Take() { return AtEnd() ? std::string() : values_[next_++]; }

 private:
  std::vector<std::string> values_;
  size_t next_ = 0;
};

void AddFailed(ExternalIndexRebuild& out, std::string name) {
  if (std::find(out.failedFiles.begin(), out.failedFiles.end(), name) == out.failedFiles.end())
    out.failedFiles.push_back(std::move(name));
}

// What the races of one date add to the two files, made in memory before
// any of it is written.
struct DateLines {
  std::vector<std::string> raceIds;
  std::string indexLines;   // the date's index file's new lines, each ended
  int64_t indexCount = 0;   // race lines among them
  bool anyRace = false;     // a race was read: the date has an index file
};

// Reads a race after its "RC" and adds it to the date's lines. A horse
// whose speed cannot be computed from its race's values leaves the race
// unwritten: the values are returned, to name the file by.
std::optional<std::string> ExportRace(const std::string& key, ValueStream& stream, DateLines& date, Reporter& reporter) {
  std::array<std::string, kRaceLineValues> race;
  for (std::string& v : race) v = stream.Take();
  const std::string raceId = key + race[2];
  const int64_t distance = WholeNumber(race[8]).value_or(0);
  date.raceIds.push_back(raceId);
  date.anyRace = true;
  reporter.Status(kArchiveStatusBox, raceId + "ZEZの外部指数作成中");

  std::array<std::optional<IndexHorse>, kHorseSlots + 1> slots;  // by horse number, 0 unused
  for (int step = 0; step < kHorseSearchSteps && !stream.AtEnd(); ++step) {
    // A race line met during the search starts the next race.
    if (stream.Peek() == "RC") break;
    const std::string value = stream.Take();
    if (value == "Q1") break;
    if (value != "HS") continue;
    std::array<std::string, kHorseLineValues> horse;
    for (std::string& v : horse) v = stream.Take();
    const std::optional<int64_t> number = WholeNumber(horse[2]);
    const std::optional<int64_t> rank = WholeNumber(horse[3]);
    if (!number || !rank || *number < 1 || *number > kHorseSlots) continue;
    const std::optional<int64_t> speed = IndexSpeed(distance, EstimatedSeconds(horse[12]));
    if (!speed) return "速度を求められない値です: 距離 " + Cp932ToUtf8(race[8]) + " タイム " + Cp932ToUtf8(horse[12]);
    slots[static_cast<size_t>(*number)] = IndexHorse{*speed, *rank};
  }

  std::vector<IndexHorse> horses;
  for (size_t n = 1; n <= kHorseSlots && slots[n]; ++n) horses.push_back(*slots[n]);
  if (!horses.empty()) {
    date.indexLines += ExternalIndexLine(raceId, horses) + "\r\n";
    ++date.indexCount;
  }
  return std::nullopt;
}

}  // namespace

std::string EntryKey(std::string_view entry) {
  if (entry.size() < 14) return {};
  const std::string_view key = entry.substr(entry.size() - 14);
  if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  return std::string(key);
}

PastResults ScanVenueDays(const FolderIndex& tekichu, Reporter& reporter) {
  PastResults out;
  // Made in memory: it replaces the old list only once every venue-day was
  // read whole, and a scan that keeps it makes no file.
  std::string listText;
  LineWriter list(listText);
  ArchiveWalk(tekichu, "tekichu.txt")
      .Run([&](const std::string& dayText) { reporter.Status(kArchiveStatusBox, dayText); },
           [&](const std::string& key, const std::filesystem::path& file) {
             std::string bytes;
             const ReadResult read = ReadTextInput(file, bytes);
             if (read.absent()) return;
             if (!read) {
               out.unreadFiles.push_back("TEKICHU/" + file.filename().string() + read.Note());
               out.unreadKeys.push_back(key);
               return;
             }
             const std::optional<std::string> head = HeadText(bytes);
             if (!head) return;
             out.entries.push_back(Cp932ToUtf8(*head) + std::string(18, ' ') + key);
             out.keys.push_back(key);
             list.WriteLine(key);
           });
  // A list without a venue-day that may belong in it does not replace the
  // list there is.
  out.listKept = !out.unreadKeys.empty();
  if (out.listKept) return out;
  WriteResult written = list.Close();
  if (written) written = ReplaceFileWhole(tekichu.Resolve(kVenueDayListFile), listText);
  out.listWritten = static_cast<bool>(written);
  out.listRefusal = written.Note();
  return out;
}

ExternalIndexRebuild ExportExternalIndex(const std::filesystem::path& appFolder, const FolderIndex& tekichu,
                                         const std::vector<std::string>& keys, Reporter& reporter,
                                         const std::vector<std::string>& unknownKeys) {
  ExternalIndexRebuild out;
  // The dates whose index file would lack a venue-day that could not be read.
  std::set<std::string> keptDates;
  for (const std::string& key : unknownKeys) keptDates.insert(key.substr(0, 8));
  reporter.Status(kArchiveStatusBox, "ZEZの外部指数作成開始");
  // Each date's lines are made in memory from all its venue-days, and are
  // written only when every one of them was read whole; RACEID.txt only
  // when every date's were.
  std::vector<std::string> raceIds;
  StartedFiles started;
  std::map<std::string, int64_t> linesByFile;
  // Each date at its first venue-day, with all its venue-days in their
  // order (the scan gives them one after the other).
  std::set<std::string> datesDone;
  for (size_t first = 0; first < keys.size(); ++first) {
    const std::string date = keys[first].substr(0, 8);
    if (!datesDone.insert(date).second) continue;
    DateLines lines;
    for (size_t k = first; k < keys.size(); ++k) {
      const std::string& key = keys[k];
      if (key.compare(0, 8, date) != 0 || EntryKey(key) != key) continue;
      const std::filesystem::path file = tekichu.Resolve(key + "lupRCM.txt");
      std::string bytes;
      const ReadResult read = ReadTextInput(file, bytes);
      if (read.absent()) continue;
      if (!read) {
        out.unreadFiles.push_back("TEKICHU/" + file.filename().string() + read.Note());
        keptDates.insert(date);
        continue;
      }
      ValueStream stream(SplitInputValues(bytes));
      while (!stream.AtEnd()) {
        if (stream.Take() != "RC") continue;
        const std::optional<std::string> damaged = ExportRace(key, stream, lines, reporter);
        if (!damaged) continue;
        // The date's index would lack the venue-day's later races: it stays.
        out.unreadFiles.push_back("TEKICHU/" + file.filename().string() + "（" + *damaged + "）");
        keptDates.insert(date);
        break;
      }
    }
    if (keptDates.count(date)) continue;
    raceIds.insert(raceIds.end(), lines.raceIds.begin(), lines.raceIds.end());
    const auto file = ExternalIndexFile(appFolder, date);
    if (!lines.anyRace || !file) continue;
    if (!started.Append(*file, lines.indexLines))
      AddFailed(out, AppRelativeName(*file, appFolder) + started.Result(*file).Note());
    else
      linesByFile[file->string()] += lines.indexCount;
  }
  // Each date's file takes its place once all its races are in; the
  // counts are of the files that did.
  for (const StartedFiles::NotWritten& kept : started.Commit()) {
    AddFailed(out, AppRelativeName(kept.file, appFolder) + kept.result.Note());
    linesByFile.erase(kept.file.string());
  }
  // The index file of every date kept for a venue-day that could not be read.
  for (const std::string& date : keptDates)
    if (const auto file = ExternalIndexFile(appFolder, date)) out.keptFiles.push_back(AppRelativeName(*file, appFolder));
  std::sort(out.failedFiles.begin(), out.failedFiles.end());
  std::sort(out.keptFiles.begin(), out.keptFiles.end());
  out.indexFiles = static_cast<int64_t>(linesByFile.size());
  for (const auto& [file, lines] : linesByFile) out.indexLines += lines;
  const std::filesystem::path raceIdFile = ResolveInFolder(appFolder, kRaceIdListFile);
  if (!keptDates.empty()) {
    // RACEID.txt lists every archived race: without a venue-day it stays.
    out.keptFiles.insert(out.keptFiles.begin(), AppRelativeName(raceIdFile, appFolder));
    return out;
  }
  const WriteResult written = ReplaceFileWhole(raceIdFile, LinesText(raceIds));
  if (!written) {
    out.failedFiles.insert(out.failedFiles.begin(), AppRelativeName(raceIdFile, appFolder) + written.Note());
    return out;
  }
  out.races = static_cast<int64_t>(raceIds.size());
  return out;
}

ClosingText PastResultsClosingText(const PastResults& r) {
  ClosingText closing{kPastResultsEndText, {}};
  const Note failed{.rank = 1, .label = "書き込めなかったファイル"};
  if (!r.listWritten) closing.notes.Add(failed, "TEKICHU/" + std::string(kVenueDayListFile) + r.listRefusal);
  for (const std::string& f : r.index.failedFiles) closing.notes.Add(failed, f);
  const Note unread = UnreadFilesNote(2);
  for (const std::string& f : r.unreadFiles) closing.notes.Add(unread, f);
  for (const std::string& f : r.index.unreadFiles) closing.notes.Add(unread, f);
  const Note kept{.rank = 3, .label = "読めないファイルがあるため前のままにしたファイル"};
  if (r.listKept) closing.notes.Add(kept, "TEKICHU/" + std::string(kVenueDayListFile));
  for (const std::string& f : r.index.keptFiles) closing.notes.Add(kept, f);
  return closing;
}

bool PastResults::Failed() const { return PastResultsClosingText(*this).Failed(); }

std::vector<std::string> PastResultsSummaryLines(const PastResults& r) {
  std::vector<std::string> lines;
  std::string listed = "venue-days listed: " + std::to_string(r.entries.size());
  if (!r.entries.empty()) listed += " (first: " + r.entries.front() + ", last: " + r.entries.back() + ")";
  lines.push_back(listed);
  lines.push_back("races in SOKUDO/RACEID.txt: " + std::to_string(r.index.races));
  lines.push_back("index files written: " + std::to_string(r.index.indexFiles) + " (" +
                  std::to_string(r.index.indexLines) + " race lines)");
  if (!r.listWritten) lines.push_back("not written: TEKICHU/" + std::string(kVenueDayListFile));
  for (const std::string& f : r.index.failedFiles) lines.push_back("not written: " + f);
  for (const std::string& f : r.unreadFiles) lines.push_back("not read: " + f);
  for (const std::string& f : r.index.unreadFiles) lines.push_back("not read: " + f);
  if (r.listKept) lines.push_back("kept as it was: TEKICHU/" + std::string(kVenueDayListFile));
  for (const std::string& f : r.index.keptFiles) lines.push_back("kept as it was: " + f);
  return lines;
}

PastResults LoadPastResults(const std::filesystem::path& appFolder, Reporter& reporter) {
  const FolderIndex tekichu(ResolveInFolder(appFolder, "TEKICHU"));
  // A folder that is there but cannot be listed holds venue-days that are
  // not known: the list and the external index stay as they were.
  if (const ReadResult listed = tekichu.listing(); !listed.whole() && !listed.absent()) {
    PastResults out;
    out.unreadFiles.push_back("TEKICHU" + listed.Note());
    out.listKept = true;
    out.index.keptFiles.push_back(AppRelativeName(ResolveInFolder(appFolder, kRaceIdListFile), appFolder));
    return out;
  }
  PastResults out = ScanVenueDays(tekichu, reporter);
  out.index = ExportExternalIndex(appFolder, tekichu, out.keys, reporter, out.unreadKeys);
  return out;
}

}  // namespace konshu
