#include "calculation/previous_day_fix.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <utility>

#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/layout.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/paths.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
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

// The whole records of a random-access file and the bytes after them;
// nullopt when the file cannot be opened or read. A missing file is
// created empty, as every random-access open of the week's files does.
std::optional<std::string> LoadRecordFile(const std::filesystem::path& path, int recordLength, int64_t& count) {
  RecordFile file(path, recordLength);
  if (!file.IsOpen()) return std::nullopt;
  count = file.Count();
  if (count == 0) return std::string();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  count = static_cast<int64_t>(bytes.size() / static_cast<size_t>(recordLength));
  return bytes;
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
// the file as the closing text names it.
std::string FixOneHorse(const std::string& name, std::string_view pedigreeNo, bool& changed) {
  changed = false;
  const Layout& se = RaceRunnerLayout();
  const size_t len = static_cast<size_t>(se.size());
  RecordFile file(AppFile(name), se.size());
  if (!file.IsOpen()) return name;
  const int64_t n = file.Count();
  if (n == 0) return {};
  // One read of every record, through the descriptor the fix writes with.
  const std::optional<std::string> bytes = file.ReadRecords(1, n);
  if (!bytes || bytes->size() < static_cast<size_t>(n) * len) return name;
  for (int64_t j = 1; j <= n; ++j) {
    std::optional<std::string> foreign = weekfiles::ForeignHorseFileText(pedigreeNo, RecordAt(*bytes, se.size(), j));
    if (foreign) return *foreign;
  }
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

}  // namespace

HorseEntryFixResult FixHorseEntryRecords() {
  HorseEntryFixResult result;
  const std::optional<std::vector<std::string>> list = weekfiles::ReadNumberList(AppFile(weekfiles::kPedigreeList));
  if (!list) {
    result.listMissing = true;
    return result;
  }
  result.listEmpty = list->empty() && weekfiles::SortedFilesNameHorses(AppFolder::Get());
  for (const std::string& number : *list) {
    if (!IsPedigreeNo(number)) {
      result.badNumbers.push_back(number);
      continue;
    }
    bool changed = false;
    std::string failure = FixOneHorse(weekfiles::HorseFileName(number), number, changed);
    if (!failure.empty()) {
      result.failedFiles.push_back(std::move(failure));
    } else if (changed) {
      ++result.horsesFixed;
    }
  }
  return result;
}

WeatherFixResult FixWeatherAndGoing(Reporter& reporter) {
  WeatherFixResult result;
  const Layout& ra = RaceDetailLayout();
  const int len = ra.size();
  const std::filesystem::path path = AppFile(weekfiles::kSortedRaces);
  int64_t m = 0;
  std::optional<std::string> bytes = LoadRecordFile(path, len, m);
  if (!bytes || m == 0) return result;  // no last record: no race to fix

  // The whole file is read once and, when a record changed, replaced whole.
  std::vector<std::string> kinds;
  kinds.reserve(static_cast<size_t>(m));
  for (int64_t i = 1; i <= m; ++i) kinds.emplace_back(Record(ra, RecordAt(*bytes, len, i)).View("DataKind"));
  result.resultsFinal = ResultsAreFinal(kinds);

  std::unordered_set<std::string> paidRaces;
  if (result.resultsFinal) {
    const Layout& hr = PayoutLayout();
    RecordFile payouts(AppFile(weekfiles::kPayouts), hr.size());
    std::string list;
    for (int64_t h = 1, count = payouts.Count(); h <= count; ++h) {
      std::optional<std::string> payout = payouts.Read(h);
      if (!payout) continue;
      const std::string key = RaceKeyOf(Record(hr, *payout));
      list += QuotedLine({LineField::Text(key)});
      list += "\r\n";
      paidRaces.insert(key);
    }
    result.keyListFailed = !ReplaceFileWhole(AppFile(weekfiles::kRaceKeyList), list);
  }

  int64_t fixed = 0;
  for (int64_t i = 1; i <= m; ++i) {
    Record r(ra, RecordAt(*bytes, len, i));
    const bool fix = result.resultsFinal ? paidRaces.count(RaceKeyOf(r)) != 0 : r.View("DataKind") == "1";
    if (fix) {
      SetFineAndGood(r);
      PutRecord(*bytes, len, i, r.bytes());
      ++fixed;
    }
    reporter.Progress("ProgressBar1", WholePart(100.0 * static_cast<double>(i) / static_cast<double>(m)), 100);
  }
  if (fixed > 0) {
    if (ReplaceFileWhole(path, *bytes)) {
      result.racesFixed = fixed;
    } else {
      result.writeFailures = fixed;
    }
  }
  return result;
}

PreviousDayFixResult FixPreviousDay(Reporter& reporter) {
  PreviousDayFixResult result;
  reporter.Progress("ProgressBar1", 0, 100);
  result.horses = FixHorseEntryRecords();
  result.races = FixWeatherAndGoing(reporter);

  result.closingText = "前日固定終了";
  const HorseEntryFixResult& h = result.horses;
  if (h.listMissing) result.closingText += "（" + std::string(weekfiles::kPedigreeList) + "が読めないため馬の記録は固定していません）";
  if (h.listEmpty) result.closingText += "（" + std::string(weekfiles::kPedigreeList) + "が空のため馬の記録は固定していません）";
  if (!h.badNumbers.empty()) {
    result.closingText += "（血統登録番号が10桁の数字でない " + WholeText(static_cast<int64_t>(h.badNumbers.size())) +
                          " 件を飛ばしました:" + FirstFewQuoted(h.badNumbers) + "）";
  }
  if (!h.failedFiles.empty()) {
    result.closingText += "（固定できなかった個別ファイル " + WholeText(static_cast<int64_t>(h.failedFiles.size())) +
                          " 件:" + FirstFewItems(h.failedFiles) + "）";
  }
  if (result.races.writeFailures > 0) {
    result.closingText += "（" + std::string(weekfiles::kSortedRaces) + "に書き戻せなかったレース " +
                          WholeText(result.races.writeFailures) + " 件）";
  }
  if (result.races.keyListFailed) result.closingText += "（" + std::string(weekfiles::kRaceKeyList) + "に書き込めませんでした）";
  reporter.Status("Text1", result.closingText);
  return result;
}

}  // namespace konshu
