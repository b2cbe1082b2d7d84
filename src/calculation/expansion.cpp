#include "calculation/expansion.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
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

// Reads a list (the table's row `input`) into `list`, moving ProgressBar3
// per value; why it was not read whole otherwise (`list` then empty).
ReadResult LoadList(const std::filesystem::path& folder, const StepInput& input, std::vector<std::string>& list,
                    Reporter& reporter) {
  list.clear();
  const DeclaredRead read = ReadDeclared(input, folder);
  if (!read.read) return read.read;
  std::vector<std::string> values = weekfiles::NumberListValues(read.bytes);
  list.reserve(values.size());
  for (std::string& v : values) {
    list.push_back(std::move(v));
    reporter.Progress("ProgressBar3", ProgressPercent(static_cast<int64_t>(list.size()), kListProgressSpan), 100);
  }
  return read.read;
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

// The table's rows read as the job goes (the lists) and the rows read and
// checked before anything is written (the rest).
constexpr size_t kHorseListRow = 0, kDamListRow = 1, kFirstCheckedRow = 2;

// The records of a statistics file, handed over piece after piece, whose
// key (the first 10 bytes) is in `keys`, in file order: a weekly subset's
// whole contents. A record whose key occurs twice in `keys` is taken twice.
class StatsSubsetMaker {
 public:
  StatsSubsetMaker(const std::vector<std::string>& keys, int length) : length_(static_cast<size_t>(length)) {
    for (const std::string& k : keys) ++times_[k];
  }
  void Add(std::string_view records) {
    if (times_.empty() || length_ == 0) return;
    for (size_t at = 0; at + length_ <= records.size(); at += length_) {
      const std::string_view rec = records.substr(at, length_);
      const auto it = times_.find(rec.substr(0, kKeyWidth));
      if (it == times_.end()) continue;
      for (int t = 0; t < it->second; ++t) subset_ += rec;
      count_ += it->second;
    }
  }
  std::string& subset() { return subset_; }
  int64_t count() const { return count_; }

 private:
  size_t length_;
  std::unordered_map<std::string_view, int> times_;  // views of the caller's keys
  std::string subset_;
  int64_t count_ = 0;
};

// Reads inputs through one buffer kept from one input to the next, so that
// a large input is never held whole.
class PieceReader {
 public:
  // Reads the input of `row` under `folder` as its row declares: a row of
  // records a piece of whole records at a time, each piece handed to `each`
  // as it comes, checked as CheckAsDeclared checks the whole (a record that
  // fails leaves the input not whole, and a partial last record is told
  // first); any other row whole, checked, then handed over at once. What
  // became of it, and in `bytes` how many bytes it held.
  template <typename Each>
  ReadResult Read(const StepInput& row, const std::filesystem::path& folder, size_t& bytes, Each each) {
    bytes = 0;
    const std::filesystem::path path = ResolveInFolder(folder, row.file);
    if (row.reader != InputReader::kRecords) {
      const ReadResult opened = buffer_.Read(path);
      const ReadResult read = CheckAsDeclared(row, opened, buffer_.view());
      if (read) {
        bytes = buffer_.view().size();
        each(buffer_.view());
      }
      return read;
    }
    const InputFile file(path);
    if (!file.result()) return file.result();
    const size_t length = row.recordLength;
    const size_t piece = std::max<size_t>(1, kPieceBytes / length) * length;
    ReadResult damaged;
    for (;;) {
      if (const ReadResult read = buffer_.ReadAt(file.fd(), bytes, piece); !read) return read;
      const std::string_view got = buffer_.view();
      bytes += got.size();
      const std::string_view records = got.substr(0, got.size() - got.size() % length);
      if (damaged) damaged = CheckRecords(records, length, true, row.marks);
      each(records);
      if (got.size() < piece)
        return got.size() % length != 0 ? ReadResult::NotWhole(ReadResult::Cut::kPartialRecord) : damaged;
    }
  }

 private:
  static constexpr size_t kPieceBytes = 256 * 1024;
  ReadBuffer buffer_;
};

// Each record of `records` (whole records of `length` bytes).
template <typename Each>
void ForEachRecordIn(std::string_view records, int length, Each each) {
  const size_t len = static_cast<size_t>(length);
  for (size_t at = 0; at + len <= records.size(); at += len) each(records.substr(at, len));
}

// What the job keeps of the rows after the lists, each read once, a piece
// at a time, and checked as its row declares: of the week's masters and
// races the fields the build copies, of the shipped files the subsets and
// indexes made from them, of each factor-weight file what reading it gave.
struct KeptInputs {
  BuildTables tables;
  // The weekly subsets' new contents, when their full files were read.
  std::optional<std::string> damSubset, horseSubset;
  int64_t damSubsetRecords = 0, horseSubsetRecords = 0;
  std::optional<DamFoalIndex> damFoals;
  std::optional<StatsIndex> jockeys, trainers, sires, mares;
  std::unordered_map<std::string, DeclaredRead> weights;

  // The factor-weight files as read: one the table did not read is absent.
  FactorWeightTexts Weights() const {
    return [this](const std::string& name, std::string& bytes) {
      const auto it = weights.find(name);
      if (it == weights.end()) return ReadResult::Absent();
      bytes = it->second.bytes;
      return it->second.read;
    };
  }
};

// Reads each row of `rows` into `kept`, the subsets made of this week's
// `dams` and `horses`; the inputs the step cannot go on with, each named
// with why. An input that is absent, where its row lets it be, leaves
// nothing in `kept`. The rows are read in the table's order: the horse
// masters come before the sires' and dams' statistics, of which only the
// week's horses' are kept.
std::vector<std::string> ReadCheckedInputs(const InputTable& rows, const std::filesystem::path& folder,
                                           const std::vector<std::string>& dams,
                                           const std::vector<std::string>& horses, KeptInputs& kept) {
  std::vector<InputProblem> problems;
  PieceReader reader;
  bool mastersRow = false;  // the horse masters' row came before
  for (const StepInput& row : rows) {
    const std::string& file = row.file;
    const int length = static_cast<int>(row.recordLength);
    std::function<void(std::string_view)> each;
    std::optional<StatsSubsetMaker> subset;
    std::optional<StatsIndex> index;
    std::optional<StatsIndex>* indexed = nullptr;  // where the index goes
    std::string damFoals;
    if (file == weekfiles::kSortedRaces) {
      each = [&](std::string_view records) { ForEachRecordIn(records, length, [&](auto r) { kept.tables.AddRace(r); }); };
    } else if (file == weekfiles::kSortedHorseMasters) {
      mastersRow = true;
      each = [&](std::string_view records) {
        ForEachRecordIn(records, length, [&](auto r) { kept.tables.AddHorseMaster(r); });
      };
    } else if (file == weekfiles::kJockeyMasters || file == weekfiles::kShippedJockeyMasters) {
      each = [&](std::string_view records) { ForEachRecordIn(records, length, [&](auto r) { kept.tables.AddJockey(r); }); };
    } else if (file == kRaceHorseStatsFile || file == kDamStatsFile) {
      subset.emplace(file == kDamStatsFile ? dams : horses, length);
      each = [&](std::string_view records) { subset->Add(records); };
    } else if (file == kSireStatsFile || file == kMareStatsFile) {
      // The keys kept are the week's horses' sires and dams, known from the
      // horse masters: a table that reads these first would keep none.
      if (!mastersRow) throw std::logic_error("the table reads " + file + " before the horse masters");
      const bool sires = file == kSireStatsFile;
      index.emplace(BreedingHorseStatsLayout(), sires ? kept.tables.Sires() : kept.tables.Dams());
      indexed = sires ? &kept.sires : &kept.mares;
      each = [&](std::string_view records) { index->Add(records); };
    } else if (file == kJockeyStatsFile || file == kTrainerStatsFile) {
      index.emplace(PersonStatsLayout());
      indexed = file == kJockeyStatsFile ? &kept.jockeys : &kept.trainers;
      each = [&](std::string_view records) { index->Add(records); };
    } else if (file == kDamFoalFile) {
      each = [&](std::string_view records) { damFoals += records; };
    } else {
      each = [&](std::string_view text) { kept.weights.insert_or_assign(file, DeclaredRead{{}, std::string(text)}); };
    }
    size_t bytes = 0;
    const ReadResult read = reader.Read(row, folder, bytes, each);
    if (auto problem = ProblemOfRead(row, read, bytes)) problems.push_back(std::move(*problem));
    // An input absent where its row lets it be holds nothing.
    if (read.absent()) continue;
    if (subset && file == kDamStatsFile) {
      kept.damSubset = std::move(subset->subset());
      kept.damSubsetRecords = subset->count();
    } else if (subset) {
      kept.horseSubset = std::move(subset->subset());
      kept.horseSubsetRecords = subset->count();
    } else if (indexed != nullptr) {
      *indexed = std::move(index);
    } else if (file == kDamFoalFile) {
      kept.damFoals.emplace(DamFoalIndex::Of(std::move(damFoals)));
    }
  }
  return NamedInputs(problems);
}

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
    // The shipped statistics records are a key and figures: no byte of them
    // tells their kind, and each file holds every horse, sire, dam or person
    // of its kind, so none has an owner either. Each is still checked for
    // its length and its CR LF, which a record of zero bytes lacks, and
    // for a NUL byte, which no record of text holds.
    const struct {
      const char* name;
      int length;
      Unmarked why;
    } statistics[] = {
        {kRaceHorseStatsFile, RaceHorseStatsLayout().size(),
         Unmarked{"a racehorse's record is its pedigree number and figures, of every horse"}},
        {kDamStatsFile, BreedingHorseStatsLayout().size(),
         Unmarked{"a dam's record is her breeding number and figures, of every dam"}},
        {kSireStatsFile, BreedingHorseStatsLayout().size(),
         Unmarked{"a sire's record is his breeding number and figures, of every sire"}},
        {kMareStatsFile, BreedingHorseStatsLayout().size(),
         Unmarked{"a dam's record is her breeding number and figures, of every dam"}},
        {kJockeyStatsFile, PersonStatsLayout().size(),
         Unmarked{"a jockey's record is the jockey code and figures, of every jockey"}},
        {kTrainerStatsFile, PersonStatsLayout().size(),
         Unmarked{"a trainer's record is the trainer code and figures, of every trainer"}},
        {kDamFoalFile, DamFoalLayout().size(),
         Unmarked{"a record is a dam's breeding number and a foal's pedigree number, of every dam"}},
    };
    for (const auto& row : statistics)
      t.push_back(StepInput::Records(row.name, static_cast<size_t>(row.length), InputNeed::kMayBeEmpty, row.why));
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

std::string StatsSubset(std::string_view full, int length, const std::vector<std::string>& keys, int64_t& records) {
  StatsSubsetMaker maker(keys, length);
  maker.Add(full);
  records = maker.count();
  return std::move(maker.subset());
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
  // the lists, then (for a week with horses) the masters, races and shipped
  // files, each read once and computed from as read.
  std::vector<std::string> dams;
  const InputTable& table = ExpansionInputs();
  const ReadResult damList = LoadList(folder, table[kDamListRow], dams, reporter);
  r.damListFound = damList.whole();
  if (StopsStep(table[kDamListRow], damList, dams.size()))
    r.unreadDamList = ProblemOf(table[kDamListRow], damList).Named();
  r.dams = static_cast<int64_t>(dams.size());
  const ReadResult horseList = LoadList(folder, table[kHorseListRow], r.weekHorseList, reporter);
  r.horseListFound = horseList.whole();
  if (StopsStep(table[kHorseListRow], horseList, r.weekHorseList.size()))
    r.unreadInputs.push_back(ProblemOf(table[kHorseListRow], horseList).Named());
  r.horseListEmpty = r.horseListFound && r.weekHorseList.empty() && weekfiles::SortedFilesNameHorses(folder);
  KeptInputs inputs;
  if (r.unreadInputs.empty()) {
    InputTable rows;
    if (!r.weekHorseList.empty()) {
      rows.assign(table.begin() + kFirstCheckedRow, table.end());
    } else {
      // A week without horses makes only the subsets, of the full files
      // that are there: without one, its subset stays as it was.
      for (const StepInput& row : table) {
        const bool subsetSource = row.file == kRaceHorseStatsFile || (row.file == kDamStatsFile && r.damListFound);
        if (!subsetSource) continue;
        rows.push_back(row);
        rows.back().need = InputNeed::kOptional;
      }
    }
    r.unreadInputs = ReadCheckedInputs(rows, folder, dams, r.weekHorseList, inputs);
  }
  if (!r.unreadInputs.empty()) {
    r.closing = ExpansionClosingText(r);
    reporter.Closing(kExpansionStatusBox, r.closing);
    return r;
  }

  // This week's dams and their subset. Without a dam list the subset stays as it was.
  r.damSubsetRecords = -1;
  if (r.damListFound && inputs.damSubset) {
    if (const WriteResult written = ReplaceFileWhole(ResolveInFolder(folder, kDamStatsWeekFile), *inputs.damSubset);
        written) {
      r.damSubsetRecords = inputs.damSubsetRecords;
    } else {
      r.failedFiles.push_back(kDamStatsWeekFile + written.Note());
    }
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
  // The subset the calculation reads is the one made here, as made.
  r.horseSubsetRecords = -1;
  if (inputs.horseSubset) {
    if (const WriteResult written = ReplaceFileWhole(ResolveInFolder(folder, kRaceHorseStatsWeekFile), *inputs.horseSubset);
        written) {
      r.horseSubsetRecords = inputs.horseSubsetRecords;
    } else {
      r.failedFiles.push_back(kRaceHorseStatsWeekFile + written.Note());
    }
  }
  reporter.Progress("ProgressBar3", 0, 100);

  if (!r.weekHorseList.empty()) {
    const auto write = [&exFolder](const std::string& p, std::string_view bytes) {
      return ReplaceFileWhole(exFolder / ExtendedStructureLeafName(p), bytes);
    };
    ExtendedStructureBuild build(inputs.tables, inputs.damFoals ? &*inputs.damFoals : nullptr, reporter);
    r.build = build.Build(folder, r.weekHorseList, reporter);
    // A horse the build failed for anything but its runner file gets an
    // empty file; one whose runner file could not be used keeps its file as
    // it was.
    for (size_t i = 0; i < r.build.failedHorses.size(); ++i) {
      const std::string& p = r.build.failedHorses[i];
      if (!IsPedigreeNo(p) || r.build.unreadHorseFiles.count(p) != 0) continue;
      if (const WriteResult emptied = write(p, ""); !emptied)
        r.build.failures[i] += "、拡大構造体ファイルを書けません" + emptied.Note();
    }
    const FactorInputs factorInputs{inputs.jockeys ? &*inputs.jockeys : nullptr,
                                    inputs.trainers ? &*inputs.trainers : nullptr,
                                    inputs.sires ? &*inputs.sires : nullptr,
                                    inputs.mares ? &*inputs.mares : nullptr,
                                    inputs.horseSubset ? std::string_view(*inputs.horseSubset) : std::string_view(),
                                    inputs.Weights()};
    r.factors = CalculateFactors(folder, r.weekHorseList, factorInputs, reporter, &build, write);
  }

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

std::vector<WeekEntryIndex> FirstRaceIndexes(const ExpansionResult& result) {
  // This week's entry of each horse is the last record of its runner file,
  // as the build read it; its index is taken only from what this run
  // computed and wrote.
  const std::unordered_set<std::string> failed(result.failedHorses.begin(), result.failedHorses.end());
  std::vector<WeekEntryIndex> entries;
  entries.reserve(result.build.entries.size());
  for (const HorseEntry& e : result.build.entries) entries.push_back({e.raceId, e.umaban, e.pedigreeNo, 0.0f, false});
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
      const auto computed = result.factors.computed.find(e.pedigreeNo);
      if (computed != result.factors.computed.end() && computed->second.raceId == e.raceId) {
        e.index = computed->second.index;
        e.recomputed = true;
      }
    }
    race.push_back(e);
  }
  std::stable_sort(race.begin(), race.end(), [](const auto& a, const auto& b) { return a.umaban < b.umaban; });
  return race;
}

std::vector<std::string> ExpansionSummaryLines(const ExpansionResult& result) {
  std::vector<std::string> lines;
  lines.push_back("horses: " + WholeText(static_cast<int64_t>(result.weekHorseList.size())) +
                  ", runs: " + WholeText(result.factors.records) +
                  ", runs computed: " + WholeText(result.factors.recordsComputed) +
                  ", failed horses: " + WholeText(static_cast<int64_t>(result.failedHorses.size())));
  const std::vector<WeekEntryIndex> race = FirstRaceIndexes(result);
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
