#include "calculation/previous_day_fix.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <utility>

#include "common/fileresult.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/layout.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/step_inputs.h"
#include "common/textlines.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {


constexpr const char* kFirstRunWeight = "440";
constexpr const char* kNoTimeDiff = "0000";
constexpr const char* kFineAndGood = "1";

// The declared jockey and carried weight take the place of the changed ones.
void RestoreBeforeChange(Record& r) {
  if (LeadingNumber(r.View("KishuCodeBefore")) != 0) {
    r.Set("KishuCode", r.View("KishuCodeBefore"));
    r.Set("KishuShortName", r.View("KishuShortNameBefore"));
  }
  if (LeadingNumber(r.View("FutanjuryouBefore")) != 0) r.Set("Futanjuryou", r.View("FutanjuryouBefore"));
}

std::string_view RecordAt(std::string_view bytes, int recordLength, int64_t n) {
  return bytes.substr(static_cast<size_t>(n - 1) * static_cast<size_t>(recordLength), static_cast<size_t>(recordLength));
}

void PutRecord(std::string& bytes, int recordLength, int64_t n, std::string_view record) {
  bytes.replace(static_cast<size_t>(n - 1) * static_cast<size_t>(recordLength), static_cast<size_t>(recordLength), record);
}

// Rewrites the last record of the horse's file `name` in place, by one
// positioned write of the whole record: the records before it stay
// untouched, and the fix gives the same record however often it runs, so
// running the step again restores a file a failed or killed run left. A file
// that holds another horse's records is left as it is. Returns "" when the
// file was fixed or had nothing to fix (`changed` tells which), otherwise
// the file as the closing text names it. The records are read into
// `buffer`, kept from one horse's file to the next.
std::string FixOneHorse(const std::string& name, std::string_view pedigreeNo, ReadBuffer& buffer, bool& changed) {
  changed = false;
  const Layout& se = RaceRunnerLayout();
  const size_t len = static_cast<size_t>(se.size());
  // The horse's file is fixed where it is: a file that is not there is
  // never made, and one that is not whole records is named, not fixed.
  RecordFile file(AppFile(name), se.size(), RecordFile::Mode::ReadWriteExisting);
  if (!file.opened()) return name + file.opened().Note();
  if (file.SizeBytes() % se.size() != 0) return name + ReadResult::NotWhole(ReadResult::Cut::kPartialRecord).Note();
  const int64_t n = file.Count();
  if (n == 0) return {};
  // One read of every record, through the descriptor the fix writes with.
  const std::optional<std::string_view> bytes = file.ReadRecords(1, n, buffer);
  if (!bytes || bytes->size() < static_cast<size_t>(n) * len) return name + ReadResult::Unreadable(EIO).Note();
  // Every record is the horse's own runner record, whole.
  if (std::optional<std::string> problem = weekfiles::HorseFileProblem(pedigreeNo, *bytes)) return name + *problem;
  Record r(se, RecordAt(*bytes, se.size(), n));
  if (n == 1) {
    r.Set("Bataijuu", kFirstRunWeight);
    r.Set("TimeDiff", kNoTimeDiff);
    RestoreBeforeChange(r);
  } else {
    const std::string weight(Record(se, RecordAt(*bytes, se.size(), n - 1)).View("Bataijuu"));
    RestoreBeforeChange(r);
    r.Set("TimeDiff", kNoTimeDiff);
    r.Set("Bataijuu", weight);
  }
  if (const WriteResult written = file.Write(n, r.bytes()); !written) return name;
  changed = true;
  return {};
}

void SetFineAndGood(Record& r) {
  r.Set("TenkoCode", kFineAndGood);
  r.Set("TurfBabaCode", kFineAndGood);
  r.Set("DirtBabaCode", kFineAndGood);
}

// The fix of the horses' entries from the list as read.
HorseEntryFixResult FixHorseEntries(const std::vector<std::string>& list) {
  HorseEntryFixResult result;
  result.listEmpty = list.empty() && weekfiles::SortedFilesNameHorses(AppFolder::Get());
  ReadBuffer buffer;
  for (const std::string& number : list) {
    if (!IsPedigreeNo(number)) {
      result.badNumbers.push_back(number);
      continue;
    }
    bool changed = false;
    std::string failure = FixOneHorse(weekfiles::HorseFileName(number), number, buffer, changed);
    if (!failure.empty()) {
      result.failedFiles.push_back(std::move(failure));
    } else if (changed) {
      ++result.horsesFixed;
    }
  }
  return result;
}

// The inputs the whole step is built from, read before anything is written:
// the horse list, the sorted race file and, once the results are final, the
// payouts.
struct StepInputs {
  std::vector<std::string> list;
  ReadResult listRead = ReadResult::Absent();
  std::string races;
  ReadResult racesRead;
  bool resultsFinal = false;
  std::string payouts;
  ReadResult payoutsRead;
};

enum InputRow : size_t { kListRow, kRacesRow, kPayoutsRow };

// Reads `row` of the table once, as the row declares (its records checked
// for their marks), into `bytes`.
ReadResult ReadRow(InputRow row, std::string& bytes) {
  DeclaredRead read = ReadDeclared(PreviousDayFixInputs()[row], AppFolder::Get());
  bytes = std::move(read.bytes);
  return read.read;
}

// The horse list's row, read once, and the numbers it lists.
ReadResult ReadList(std::vector<std::string>& list) {
  std::string text;
  const ReadResult read = ReadRow(kListRow, text);
  list = weekfiles::NumberListValues(text);
  return read;
}

void ReadRaceInputs(StepInputs& in) {
  const Layout& ra = RaceDetailLayout();
  in.racesRead = ReadRow(kRacesRow, in.races);
  if (!in.racesRead) return;
  const int64_t m = static_cast<int64_t>(in.races.size() / static_cast<size_t>(ra.size()));
  std::vector<std::string> kinds;
  kinds.reserve(static_cast<size_t>(m));
  for (int64_t i = 1; i <= m; ++i) kinds.emplace_back(Record(ra, RecordAt(in.races, ra.size(), i)).View("DataKind"));
  in.resultsFinal = m > 0 && ResultsAreFinal(kinds);
  if (in.resultsFinal) in.payoutsRead = ReadRow(kPayoutsRow, in.payouts);
}

// The race inputs the step cannot go on with, as its table says, each named
// with why; the horse list too when `withList`.
std::vector<std::string> UnreadInputs(const StepInputs& in, bool withList) {
  const InputTable& table = PreviousDayFixInputs();
  std::vector<std::string> names;
  auto judge = [&](InputRow row, const ReadResult& read, size_t bytes) {
    if (StopsStep(table[row], read, bytes))
      names.push_back(ProblemOf(table[row], read).Named());
  };
  if (withList) judge(kListRow, in.listRead, in.list.size());
  judge(kRacesRow, in.racesRead, in.races.size());
  if (in.resultsFinal) judge(kPayoutsRow, in.payoutsRead, in.payouts.size());
  return names;
}

WeatherFixResult FixWeatherAndGoing(StepInputs& in, Reporter& reporter) {
  WeatherFixResult result;
  const Layout& ra = RaceDetailLayout();
  const int len = ra.size();
  const std::filesystem::path path = AppFile(weekfiles::kSortedRaces);
  std::string& bytes = in.races;
  const int64_t m = static_cast<int64_t>(bytes.size() / static_cast<size_t>(len));
  if (m == 0) return result;  // no last record: no race to fix

  // The whole file was read once and, when a record changed, is replaced whole.
  result.resultsFinal = in.resultsFinal;
  std::unordered_set<std::string> paidRaces;
  if (result.resultsFinal) {
    const Layout& hr = PayoutLayout();
    const size_t payoutLength = static_cast<size_t>(hr.size());
    std::string list;
    for (size_t at = 0; at + payoutLength <= in.payouts.size(); at += payoutLength) {
      const std::string key = RaceKeyOf(Record(hr, std::string_view(in.payouts).substr(at, payoutLength)));
      list += QuotedLine({LineField::Text(key)});
      list += "\r\n";
      paidRaces.insert(key);
    }
    result.keyListFailed = !ReplaceFileWhole(AppFile(weekfiles::kRaceKeyList), list);
  }

  int64_t fixed = 0;
  for (int64_t i = 1; i <= m; ++i) {
    Record r(ra, RecordAt(bytes, len, i));
    const bool fix = result.resultsFinal ? paidRaces.count(RaceKeyOf(r)) != 0 : r.View("DataKind") == "1";
    if (fix) {
      SetFineAndGood(r);
      PutRecord(bytes, len, i, r.bytes());
      ++fixed;
    }
    reporter.Progress("ProgressBar1", WholePart(100.0 * static_cast<double>(i) / static_cast<double>(m)), 100);
  }
  if (fixed > 0) {
    if (ReplaceFileWhole(path, bytes)) {
      result.racesFixed = fixed;
    } else {
      result.writeFailures = fixed;
    }
  }
  return result;
}

}  // namespace

const InputTable& PreviousDayFixInputs() {
  // In the order of InputRow.
  static const InputTable table = {
      StepInput::Lines(weekfiles::kPedigreeList, InputNeed::kMayBeEmpty),
      LayoutRecords(weekfiles::kSortedRaces, RaceDetailLayout(), "RA", InputNeed::kMayBeEmpty),
      LayoutRecords(weekfiles::kPayouts, PayoutLayout(), "HR", InputNeed::kRequired),
  };
  return table;
}

HorseEntryFixResult FixHorseEntryRecords() {
  std::vector<std::string> list;
  if (!ReadList(list)) {
    HorseEntryFixResult result;
    result.listMissing = true;
    return result;
  }
  return FixHorseEntries(list);
}

WeatherFixResult FixWeatherAndGoing(Reporter& reporter) {
  StepInputs in;
  ReadRaceInputs(in);
  if (std::vector<std::string> unread = UnreadInputs(in, false); !unread.empty()) {
    WeatherFixResult result;
    result.unreadInputs = std::move(unread);
    return result;
  }
  return FixWeatherAndGoing(in, reporter);
}

PreviousDayFixResult FixPreviousDay(Reporter& reporter) {
  PreviousDayFixResult result;
  reporter.Progress("ProgressBar1", 0, 100);
  StepInputs in;
  in.listRead = ReadList(in.list);
  ReadRaceInputs(in);
  result.closing.text = kPreviousDayFixEndText;
  Notes& notes = result.closing.notes;
  result.unreadInputs = UnreadInputs(in, true);
  if (!result.unreadInputs.empty()) {
    // Without an input it cannot do without the step writes nothing: the
    // files stay as they were.
    result.horses.listMissing = !in.listRead;
    const Note unread{.rank = 0, .label = "読めない入力ファイル", .shown = kAllItems};
    for (const std::string& f : result.unreadInputs) notes.Add(unread, f);
    notes.Add(Note{.rank = 1, .label = "ファイルは何も書いていません"});
    reporter.Closing("Text1", result.closing);
    return result;
  }
  result.horses = FixHorseEntries(in.list);
  result.races = FixWeatherAndGoing(in, reporter);

  const HorseEntryFixResult& h = result.horses;
  const std::string list = weekfiles::kPedigreeList;
  if (h.listEmpty) notes.Add(Note{.label = list + "が空のため馬の記録は固定していません"});
  const Note badNumbers{.rank = 1, .label = "血統登録番号が10桁の数字でない", .counter = " 件を飛ばしました", .quoted = true};
  for (const std::string& n : h.badNumbers) notes.Add(badNumbers, n);
  const Note failedFiles{.rank = 2, .label = "固定できなかった個別ファイル", .counter = " 件"};
  for (const std::string& f : h.failedFiles) notes.Add(failedFiles, f);
  if (result.races.writeFailures > 0) {
    notes.Count(Note{.rank = 3, .label = std::string(weekfiles::kSortedRaces) + "に書き戻せなかったレース", .counter = " 件"},
                result.races.writeFailures);
  }
  if (result.races.keyListFailed)
    notes.Add(Note{.rank = 4, .label = std::string(weekfiles::kRaceKeyList) + "に書き込めませんでした"});
  reporter.Closing("Text1", result.closing);
  return result;
}

}  // namespace konshu
