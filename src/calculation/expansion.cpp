#include "calculation/expansion.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "calculation/factor_helpers.h"
#include "common/codec.h"
#include "common/factorweights.h"
#include "common/fileresult.h"
#include "common/exrecord.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/stats.h"
#include "common/step_inputs.h"
#include "common/textlines.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

constexpr int kKeyWidth = 10;          // PedigreeNo / BreedingNo at position 1
constexpr int64_t kListProgressSpan = 2000;  // the list bar counts up to 2000 entries
constexpr int64_t kWeekDays = 6;             // the race days of one week lie within six days

// Reads a list into `list`, moving ProgressBar3 per value; why it was not
// read whole otherwise (`list` then empty).
ReadResult LoadList(const std::filesystem::path& folder, const char* name, std::vector<std::string>& list,
                    Reporter& reporter) {
  list.clear();
  std::vector<std::string> values;
  const ReadResult read = weekfiles::ReadNumberListInput(ResolveInFolder(folder, name), values);
  if (!read) return read;
  list.reserve(values.size());
  for (std::string& v : values) {
    list.push_back(std::move(v));
    reporter.Progress("ProgressBar3", ProgressPercent(static_cast<int64_t>(list.size()), kListProgressSpan), 100);
  }
  return read;
}

// A failed horse as the closing text names it: its extended-structure file,
// or the runner file it was not built from.
std::string HorseFileText(const ExpansionResult& r, const std::string& p) {
  if (!IsPedigreeNo(p)) return "\"" + Cp932ToUtf8(p) + "\"";
  const auto unread = r.build.unreadHorseFiles.find(p);
  return unread != r.build.unreadHorseFiles.end() ? unread->second : ExtendedStructureFileName(p);
}

ClosingText ExpansionClosingText(const ExpansionResult& r) {
  ClosingText closing{kExpansionEndText, {}};
  Notes& notes = closing.notes;
  const std::string list = weekfiles::kPedigreeList;
  if (!r.unreadInputs.empty()) {
    const Note unread{.label = "読めない入力ファイル", .shown = kAllItems};
    for (const std::string& f : r.unreadInputs) notes.Add(unread, f);
    notes.Add(Note{.rank = 1, .label = "ファイルは何も書いていません"});
    return closing;
  }
  if (r.horseListEmpty) notes.Add(Note{.label = list + "が空のため拡大構造体は作成していません"});
  const Note failedHorses{.rank = 1, .label = "失敗", .counter = "頭"};
  for (const std::string& p : r.failedHorses) notes.Add(failedHorses, HorseFileText(r, p));
  if (!r.unreadDamList.empty()) notes.Add(Note{.rank = 2, .label = "読めない入力ファイル"}, r.unreadDamList);
  const Note weightFaults{.rank = 3, .label = "予想因子ウエイトが読めません"};
  for (const std::string& f : r.factors.weightFaults) notes.Add(weightFaults, f);
  const Note failedFiles{.rank = 4, .label = "書けないファイル"};
  for (const std::string& f : r.failedFiles) notes.Add(failedFiles, f);
  return closing;
}

// The table's rows read as the job goes (the lists) and the rows checked
// before anything is written (the rest).
constexpr size_t kHorseListRow = 0, kDamListRow = 1, kFirstCheckedRow = 2;

// The inputs of the whole job that are not read whole, each named with why.
std::vector<std::string> UnreadStepInputs(const std::filesystem::path& folder) {
  const InputTable& table = ExpansionInputs();
  return NamedInputs(CheckInputs(InputTable(table.begin() + kFirstCheckedRow, table.end()), folder));
}

const Layout& ExLayout() { return ExtendedStructureLayout(); }

}  // namespace

const InputTable& ExpansionInputs() {
  static const InputTable table = [] {
    InputTable t = {StepInput::Lines(weekfiles::kPedigreeList, InputNeed::kMayBeEmpty),
                    StepInput::Lines(weekfiles::kDamList, InputNeed::kOptional)};
    // The record files: the week's masters and races, and the shipped
    // statistics and master files.
    // The lengths are those of the layouts the build reads them by.
    t.push_back(LayoutRecords(weekfiles::kSortedRaces, RaceDetailLayout(), "RA", InputNeed::kMayBeEmpty));
    t.push_back(LayoutRecords(weekfiles::kSortedHorseMasters, HorseMasterLayout(), "UM", InputNeed::kMayBeEmpty));
    t.push_back(LayoutRecords(weekfiles::kJockeyMasters, JockeyMasterLayout(), "KS", InputNeed::kMayBeEmpty));
    t.push_back(LayoutRecords(weekfiles::kShippedJockeyMasters, JockeyMasterLayout(), "KS", InputNeed::kMayBeEmpty));
    const std::pair<const char*, int> statistics[] = {
        {kRaceHorseStatsFile, RaceHorseStatsLayout().size()},
        {kDamStatsFile, BreedingHorseStatsLayout().size()},
        {kSireStatsFile, BreedingHorseStatsLayout().size()},
        {kMareStatsFile, BreedingHorseStatsLayout().size()},
        {kJockeyStatsFile, PersonStatsLayout().size()},
        {kTrainerStatsFile, PersonStatsLayout().size()},
        {kDamFoalFile, DamFoalLayout().size()},
    };
    for (const auto& [name, length] : statistics)
      t.push_back(StepInput::Records(name, static_cast<size_t>(length), InputNeed::kMayBeEmpty,
                                     Unmarked{"the shipped statistics records carry no record kind"}));
    // A factor-weight file that is missing fails only the horses whose runs
    // need its set; one that is there is read whole or not at all.
    for (Surface surface : {Surface::Turf, Surface::Dirt, Surface::Jumps}) {
      for (FactorWeightFile file : {FactorWeightFile::TotalData, FactorWeightFile::ItemCategory,
                                    FactorWeightFile::ItemCategoryCount, FactorWeightFile::AgariWeightData,
                                    FactorWeightFile::PaceWeightData, FactorWeightFile::SohaWeightData}) {
        const std::string name = FactorWeightFileName(surface, file);
        // The jump set shares the whole-run file.
        if (std::none_of(t.begin(), t.end(), [&](const StepInput& in) { return in.file == name; }))
          t.push_back(StepInput::Lines(name, InputNeed::kOptional));
      }
    }
    return t;
  }();
  return table;
}

const ExpansionWindowSpec& ExpansionWindow() {
  static const ExpansionWindowSpec spec = {
      "QELMW8BEXPDTHISWEEKNWKT",
      "拡大構造体展開　Ver.2026.5.18WKT",
      12075,
      2505,
      {
          {"Command3", "button", 240, 360, 2535, 495, "④　　　　　　　前日固定"},
          {"Label2", "label", 3000, 360, 6255, 255,
           "天候･馬場状態並びに馬体重が不明な場合、晴・良・前走馬体重、初440KGに設定"},
          {"ProgressBar1", "progress", 3000, 600, 6255, 255, ""},
          {"Text1", "text", 9480, 360, 2175, 495, "Text1"},
          {"Command1", "button", 240, 1080, 2535, 495, "⑤　計算(約１0分）"},
          {"Label4", "label", 3000, 1080, 6255, 255,
           "拡大構造体にレース・騎手・繁殖馬・過去走の上がり･ペース･走破速度を組み込む"},
          {"ProgressBar3", "progress", 3000, 1320, 6255, 255, ""},
          {"ProgressBar4", "progress", 3000, 1560, 6255, 255, ""},
          {"Text3", "text", 9480, 1080, 2175, 495, "Text3"},
          {"Command2", "button", 240, 1800, 2535, 495, "拡大構造体処理終了"},
          {"Text2", "line", 9480, 1800, 2175, 495, "Text2"},
      },
      100,
  };
  return spec;
}

int64_t WriteStatsSubset(const std::filesystem::path& folder, const char* fullName, const char* subsetName, int length,
                         const std::vector<std::string>& keys, WriteResult& written) {
  written = {};
  std::vector<std::string> full;
  if (!ReadStatsInput(ResolveInFolder(folder, fullName), length, full)) return -1;  // never from a part of it

  std::unordered_map<std::string, int> times;  // a key listed twice is written twice
  for (const std::string& k : keys) ++times[k];

  std::string out;
  int64_t records = 0;
  for (const std::string& rec : full) {
    auto it = times.find(rec.substr(0, kKeyWidth));
    if (it == times.end()) continue;
    for (int t = 0; t < it->second; ++t) {
      out += rec;
      ++records;
    }
  }
  written = ReplaceFileWhole(ResolveInFolder(folder, subsetName), out);
  return written ? records : -1;
}

ExpansionResult CalculateExtendedStructures(const std::filesystem::path& folder, Reporter& reporter) {
  ExpansionResult r;
  // The job alone writes the application folder while it goes on (the run
  // holds the folder): each folder is listed once.
  const TrustedListings trusted;
  reporter.Status(kExpansionStatusBox, kExpansionStartText);
  reporter.Progress("ProgressBar3", 0, 100);
  reporter.Progress("ProgressBar4", 0, 100);
  // The start text shows before the long calculation begins.
  reporter.Pump();

  // The inputs the whole job is built from, read before anything is written:
  // the lists, then (for a week with horses) the masters, races and shipped files.
  std::vector<std::string> list;
  const InputTable& table = ExpansionInputs();
  const ReadResult damList = LoadList(folder, weekfiles::kDamList, list, reporter);
  r.damListFound = damList.whole();
  if (StopsStep(table[kDamListRow], damList, list.size()))
    r.unreadDamList = ProblemOf(table[kDamListRow], damList).Named();
  r.dams = static_cast<int64_t>(list.size());
  const ReadResult horseList = LoadList(folder, weekfiles::kPedigreeList, r.weekHorseList, reporter);
  r.horseListFound = horseList.whole();
  if (StopsStep(table[kHorseListRow], horseList, r.weekHorseList.size()))
    r.unreadInputs.push_back(ProblemOf(table[kHorseListRow], horseList).Named());
  r.horseListEmpty = r.horseListFound && r.weekHorseList.empty() && weekfiles::SortedFilesNameHorses(folder);
  if (!r.weekHorseList.empty()) r.unreadInputs = UnreadStepInputs(folder);
  if (!r.unreadInputs.empty()) {
    r.closing = ExpansionClosingText(r);
    reporter.Closing(kExpansionStatusBox, r.closing);
    return r;
  }

  // This week's dams and their subset. Without a dam list the subset stays as it was.
  r.damSubsetRecords = -1;
  if (r.damListFound) {
    WriteResult written;
    r.damSubsetRecords = WriteStatsSubset(folder, kDamStatsFile, kDamStatsWeekFile, 402, list, written);
    if (!written) r.failedFiles.push_back(kDamStatsWeekFile + written.Note());
  }

  // This week's horses: every extended-structure file made anew.
  std::set<std::string> failed;  // horses already counted
  auto fail = [&](const std::string& p) {
    if (failed.insert(p).second) r.failedHorses.push_back(p);
  };
  const std::filesystem::path exFolder = ResolveInFolder(folder, weekfiles::kExtendedFolder);
  {
    std::error_code ec;
    std::filesystem::create_directories(exFolder, ec);
  }
  // One listing of the folder: looking the names up one by one would list
  // the growing folder once per horse.
  const FolderIndex existing(exFolder);
  // Every horse's file is made anew: the build and the calculation write it
  // once, whole (empty when the horse fails in the build).
  for (const std::string& p : r.weekHorseList) {
    if (!IsPedigreeNo(p)) continue;  // the build reports it; it never names a file
    const std::string leaf = ExtendedStructureLeafName(p);
    const std::filesystem::path old = existing.Resolve(leaf);
    if (old.filename() != leaf) RemoveFileQuietly(old);  // the same name in other letter case
  }
  r.horseSubsetRecords = -1;
  if (r.horseListFound) {
    WriteResult written;
    r.horseSubsetRecords =
        WriteStatsSubset(folder, kRaceHorseStatsFile, kRaceHorseStatsWeekFile, 228, r.weekHorseList, written);
    if (!written) r.failedFiles.push_back(kRaceHorseStatsWeekFile + written.Note());
  }
  reporter.Progress("ProgressBar3", 0, 100);

  BuiltFiles built;
  r.build = BuildExtendedStructures(folder, r.weekHorseList, reporter, &built);
  // An input that changed after it was checked is still never read as a shorter one.
  if (r.build.unreadInputs.empty()) r.factors = CalculateFactors(folder, r.weekHorseList, reporter, &built);
  r.unreadInputs = r.build.unreadInputs;
  r.unreadInputs.insert(r.unreadInputs.end(), r.factors.unreadInputs.begin(), r.factors.unreadInputs.end());

  // Each failing horse once, in list order.
  std::unordered_set<std::string> bad;
  bad.insert(r.build.failedHorses.begin(), r.build.failedHorses.end());
  bad.insert(r.factors.failedHorses.begin(), r.factors.failedHorses.end());
  for (const std::string& p : r.weekHorseList) {
    if (bad.count(p) != 0) fail(p);
  }

  r.closing = ExpansionClosingText(r);
  reporter.Closing(kExpansionStatusBox, r.closing);
  return r;
}

ExpansionResult CalculateExtendedStructures(Reporter& reporter) {
  return CalculateExtendedStructures(std::filesystem::path(AppFolder::Get()), reporter);
}

std::vector<WeekEntryIndex> FirstRaceIndexes(const std::filesystem::path& folder,
                                             const std::vector<std::string>& weekHorseList,
                                             const std::vector<std::string>& failedHorses) {
  // This week's entry of each horse is the last record of its runner file,
  // the input of the build; its index is taken only from a file this run
  // computed.
  const std::unordered_set<std::string> failed(failedHorses.begin(), failedHorses.end());
  const Layout& se = RaceRunnerLayout();
  std::vector<WeekEntryIndex> entries;
  for (const std::string& p : weekHorseList) {
    if (!IsPedigreeNo(p)) continue;
    RecordFile runners(ResolveInFolder(folder, weekfiles::HorseFileName(p)), se.size(), RecordFile::Mode::ReadOnly);
    const int64_t n = runners.Count();
    if (n == 0) continue;
    std::optional<std::string> bytes = runners.Read(n);
    if (!bytes) continue;
    if (weekfiles::ForeignHorseFileText(p, *bytes)) continue;  // not the horse's own file: no entry of it is known
    const Record entry(se, *bytes);
    entries.push_back({entry.Get("RaceId"), entry.Get("Umaban"), p, 0.0f, false});
  }
  // The week is the last race day of the entries and the five days before
  // it. A horse whose last run is older has no entry this week (it was
  // scratched, or its race cancelled): that run is no race of the week.
  auto dayOf = [](const std::string& raceId) -> std::optional<int64_t> {
    if (raceId.size() < 8) return std::nullopt;
    return DateOfTexts(std::string_view(raceId).substr(0, 4), std::string_view(raceId).substr(4, 2),
                       std::string_view(raceId).substr(6, 2));
  };
  std::optional<int64_t> lastDay;
  for (const WeekEntryIndex& e : entries)
    if (const std::optional<int64_t> d = dayOf(e.raceId); d && (!lastDay || *d > *lastDay)) lastDay = d;
  std::string first;
  for (const WeekEntryIndex& e : entries) {
    const std::optional<int64_t> d = dayOf(e.raceId);
    if (lastDay && (!d || *d < *lastDay - kWeekDays + 1)) continue;
    if (first.empty() || e.raceId < first) first = e.raceId;
  }
  if (first.empty()) return {};
  std::vector<WeekEntryIndex> race;
  for (WeekEntryIndex& e : entries) {
    if (e.raceId != first) continue;
    if (failed.count(e.pedigreeNo) == 0) {
      RecordFile file(ResolveInFolder(folder, ExtendedStructureFileName(e.pedigreeNo)), kExtendedStructureLength,
                      RecordFile::Mode::ReadOnly);
      const int64_t n = file.Count();
      std::optional<std::string> bytes = n > 0 ? file.Read(n) : std::nullopt;
      if (bytes) {
        const Record last(ExLayout(), *bytes);
        if (last.Get("RaceId") == e.raceId) {
          e.index = GetSpeedValue(last, 6);
          e.recomputed = true;
        }
      }
    }
    race.push_back(e);
  }
  std::stable_sort(race.begin(), race.end(), [](const auto& a, const auto& b) { return a.umaban < b.umaban; });
  return race;
}

std::vector<std::string> ExpansionSummaryLines(const std::filesystem::path& folder, const ExpansionResult& result) {
  std::vector<std::string> lines;
  lines.push_back("horses: " + WholeText(static_cast<int64_t>(result.weekHorseList.size())) +
                  ", runs: " + WholeText(result.factors.records) +
                  ", runs computed: " + WholeText(result.factors.recordsComputed) +
                  ", failed horses: " + WholeText(static_cast<int64_t>(result.failedHorses.size())));
  const std::vector<WeekEntryIndex> race = FirstRaceIndexes(folder, result.weekHorseList, result.failedHorses);
  if (race.empty()) {
    lines.push_back("first race: none");
    return lines;
  }
  lines.push_back("first race " + Cp932ToUtf8(race.front().raceId) + ", this week's index:");
  for (const WeekEntryIndex& e : race) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(e.index));
    lines.push_back("  " + Cp932ToUtf8(e.umaban) + " " + Cp932ToUtf8(e.pedigreeNo) + " " +
                    (e.recomputed ? std::string(buf) : std::string("not recomputed")));
  }
  return lines;
}

}  // namespace konshu
