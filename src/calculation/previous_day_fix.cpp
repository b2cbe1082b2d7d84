#include "calculation/previous_day_fix.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/layout.h"
#include "common/numtext.h"
#include "common/paths.h"
#include "common/recordfile.h"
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

// Returns false when the file could not be read or written.
bool FixOneHorse(const std::filesystem::path& path, bool& changed) {
  changed = false;
  const Layout& se = RaceRunnerLayout();
  RecordFile file(path, se.size());
  if (!file.IsOpen()) return false;
  const int64_t n = file.Count();
  if (n == 0) return true;
  std::optional<std::string> last = file.Read(n);
  if (!last) return false;
  Record r(se, *last);
  if (n == 1) {
    r.Set("Bataijuu", kFirstRunWeight);
    r.Set("TimeDiff", kNoTimeDiff);
    RestoreBeforeChange(r);
  } else {
    std::optional<std::string> previous = file.Read(n - 1);
    if (!previous) return false;
    const std::string weight(Record(se, *previous).View("Bataijuu"));
    RestoreBeforeChange(r);
    r.Set("TimeDiff", kNoTimeDiff);
    r.Set("Bataijuu", weight);
  }
  if (!file.Write(n, r.bytes())) return false;
  changed = true;
  return true;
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
  for (const std::string& number : *list) {
    if (!IsPedigreeNo(number)) {
      result.badNumbers.push_back(number);
      continue;
    }
    const std::string name = weekfiles::HorseFileName(number);
    bool changed = false;
    if (!FixOneHorse(AppFile(name), changed)) {
      result.failedFiles.push_back(name);
    } else if (changed) {
      ++result.horsesFixed;
    }
  }
  return result;
}

WeatherFixResult FixWeatherAndGoing(Reporter& reporter) {
  WeatherFixResult result;
  const Layout& ra = RaceDetailLayout();
  RecordFile races(AppFile(weekfiles::kSortedRaces), ra.size());
  const int64_t m = races.Count();
  if (m == 0) return result;  // no last record: no race to fix

  // The whole file is read once; only the records that change are written back.
  // A record that cannot be read is left as it is.
  std::vector<std::optional<Record>> records(static_cast<size_t>(m));
  for (int64_t i = 1; i <= m; ++i) {
    if (std::optional<std::string> bytes = races.Read(i)) records[static_cast<size_t>(i - 1)].emplace(ra, *bytes);
  }
  std::vector<std::string> kinds;
  kinds.reserve(records.size());
  for (const std::optional<Record>& r : records)
    if (r) kinds.emplace_back(r->View("DataKind"));
  result.resultsFinal = ResultsAreFinal(kinds);

  std::unordered_set<std::string> paidRaces;
  if (result.resultsFinal) {
    const Layout& hr = PayoutLayout();
    RecordFile payouts(AppFile(weekfiles::kPayouts), hr.size());
    LineWriter list(AppFile(weekfiles::kRaceKeyList), LineWriter::Mode::Truncate);
    result.keyListFailed = !list.IsOpen();
    for (int64_t h = 1, count = payouts.Count(); h <= count; ++h) {
      std::optional<std::string> bytes = payouts.Read(h);
      if (!bytes) continue;
      const std::string key = RaceKeyOf(Record(hr, *bytes));
      if (list.IsOpen()) list.WriteLine(QuotedLine({LineField::Text(key)}));
      paidRaces.insert(key);
    }
    if (list.IsOpen() && !list.Ok()) result.keyListFailed = true;
  }

  for (int64_t i = 1; i <= m; ++i) {
    std::optional<Record>& r = records[static_cast<size_t>(i - 1)];
    const bool fix = r && (result.resultsFinal ? paidRaces.count(RaceKeyOf(*r)) != 0 : r->View("DataKind") == "1");
    if (fix) {
      SetFineAndGood(*r);
      if (races.Write(i, r->bytes())) {
        ++result.racesFixed;
      } else {
        ++result.writeFailures;
      }
    }
    reporter.Progress("ProgressBar1", WholePart(100.0 * static_cast<double>(i) / static_cast<double>(m)), 100);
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
  if (!h.badNumbers.empty()) {
    result.closingText += "（血統登録番号が10桁の数字でない " + WholeText(static_cast<int64_t>(h.badNumbers.size())) +
                          " 件を飛ばしました:";
    for (const std::string& b : h.badNumbers) result.closingText += " \"" + b + "\"";
    result.closingText += "）";
  }
  if (!h.failedFiles.empty()) {
    result.closingText += "（固定できなかった個別ファイル " + WholeText(static_cast<int64_t>(h.failedFiles.size())) + " 件:";
    for (const std::string& f : h.failedFiles) result.closingText += " " + f;
    result.closingText += "）";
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
