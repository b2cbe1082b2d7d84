#include "calculation/build.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/stats.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

constexpr const char* kProgressBar = "ProgressBar3";

// One copied field: where it goes in the extended-structure record and where
// it comes from in its source record.
struct FieldCopy {
  Field to;
  Field from;
};

using CopyList = std::vector<FieldCopy>;

void AddCopy(CopyList& list, const Layout& source, std::string_view exName, std::string_view sourceName) {
  const Field to = ExtendedStructureLayout()[exName];
  const Field from = source[sourceName];
  if (to.width != from.width) {
    throw std::logic_error("width of " + std::string(exName) + " differs from its source " + std::string(sourceName));
  }
  // A field that follows the last one in both records widens its copy: the
  // bytes of a run of fields are copied at once.
  if (!list.empty() && list.back().to.end() == to.pos && list.back().from.end() == from.pos) {
    list.back().to.width += to.width;
    list.back().from.width += from.width;
    return;
  }
  list.push_back({to, from});
}

// The runner fields of the record, from the runner record of the run.
const CopyList& RunnerCopies() {
  static const CopyList list = [] {
    CopyList l;
    const Layout& se = RaceRunnerLayout();
    for (const char* name :
         {"RecordType", "DataKind", "CreatedDate", "RaceId", "FrameNo", "Umaban", "PedigreeNo", "HorseName",
          "UmakigoCode", "SexCode", "BreedCode", "CoatCode", "AffiliationCode", "TrainerCode", "TrainerShortName",
          "BanusiCode", "SilksText", "Futanjuryou", "FutanjuryouBefore", "BlinkerCode", "KishuCode", "KishuCodeBefore",
          "KishuShortName", "KishuShortNameBefore", "ApprenticeCode", "ApprenticeCodeBefore", "Bataijuu",
          "WeightChangeSign", "WeightChange", "AbnormalityCode", "ArrivalOrder", "FinishOrder", "DeadHeatKind",
          "DeadHeatCount", "SohaTime", "MarginCode", "MarginCodePlus", "MarginCodePlusPlus", "CornerOrder[0]",
          "CornerOrder[1]", "CornerOrder[2]", "CornerOrder[3]", "TanshoOdds", "TanshoNinki", "MainPrize", "AddedPrize",
          "Last4F", "Last3F", "TimeDiff", "Crlf"}) {
      AddCopy(l, se, name, name);
    }
    AddCopy(l, se, "Reserved983", "Reserved2");
    AddCopy(l, se, "Reserved1099", "Reserved3");
    AddCopy(l, se, "Reserved1102", "Reserved4");
    return l;
  }();
  return list;
}

// The race fields (weekday code, and grade code to corner passing), from the
// race record. The prize and last-furlong fields carry a "Race" prefix here.
const CopyList& RaceCopies() {
  static const CopyList list = [] {
    CopyList l;
    const Layout& ra = RaceDetailLayout();
    AddCopy(l, ra, "WeekdayCode", "WeekdayCode");
    const Field first = ExtendedStructureLayout()["GradeCode"];
    const Field last = ExtendedStructureLayout()["CornerPassing[3].Order"];
    for (const auto& [name, field] : ExtendedStructureLayout().Leaves()) {
      if (field.pos < first.pos || field.pos > last.pos) continue;
      std::string source = name;
      if (source.rfind("Race", 0) == 0 && source.rfind("RaceKindCode", 0) != 0 && source.rfind("RaceSymbolCode", 0) != 0) {
        source = source.substr(4);  // RaceMainPrize[i] <- MainPrize[i], RaceLast3F <- Last3F, ...
      }
      AddCopy(l, ra, name, source);
    }
    return l;
  }();
  return list;
}

// The horse-master fields of the record, from the horse master.
const CopyList& HorseCopies() {
  static const CopyList list = [] {
    CopyList l;
    const Layout& um = HorseMasterLayout();
    AddCopy(l, um, "BirthDate", "BirthDate");
    AddCopy(l, um, "InvitedRegion", "InvitedRegion");
    AddCopy(l, um, "BreederCode", "BreederCode");
    AddCopy(l, um, "BreederName", "BreederName");
    AddCopy(l, um, "Birthplace", "Birthplace");
    AddCopy(l, um, "SireBreedingNo", "Pedigree[0].BreedingNo");
    AddCopy(l, um, "SireName", "Pedigree[0].Name");
    AddCopy(l, um, "DamBreedingNo", "Pedigree[1].BreedingNo");
    AddCopy(l, um, "AncestorDName", "Pedigree[3].Name");
    return l;
  }();
  return list;
}

// The jockey fields, from the jockey master.
const CopyList& JockeyCopies() {
  static const CopyList list = [] {
    CopyList l;
    const Layout& ks = JockeyMasterLayout();
    AddCopy(l, ks, "KishuBirthDate", "BirthDate");
    AddCopy(l, ks, "KishuSexCode", "SexCode");
    AddCopy(l, ks, "KishuInvitedRegion", "InvitedRegion");
    AddCopy(l, ks, "KishuQualificationCode", "QualificationCode");
    return l;
  }();
  return list;
}

// A source record shorter than a field gives blanks for the bytes it lacks.
void CopyFrom(Record& ex, std::string_view source, const CopyList& list) {
  for (const FieldCopy& c : list) ex.Set(c.to, FieldBytes(source, c.from));
}

void Blank(Record& ex, const CopyList& list) {
  for (const FieldCopy& c : list) ex.Set(c.to, "");
}

// What a table keeps of a source record: the bytes of the fields its copy
// list copies, one after another, and the list that copies them from there.
class Projection {
 public:
  explicit Projection(const CopyList& source) : source_(&source) {
    for (FieldCopy c : source) {
      c.from.pos = static_cast<int>(width_) + 1;
      width_ += static_cast<size_t>(c.from.width);
      kept_.push_back(c);
    }
  }
  // The kept bytes of `record`.
  std::string Of(std::string_view record) const {
    std::string out;
    out.reserve(width_);
    for (const FieldCopy& c : *source_) {
      const std::string_view bytes = FieldBytes(record, c.from);
      out += bytes;
      out.append(static_cast<size_t>(c.from.width) - bytes.size(), ' ');  // a short record's blanks
    }
    return out;
  }
  // The list that copies the fields from the kept bytes.
  const CopyList& kept() const { return kept_; }

 private:
  const CopyList* source_;
  CopyList kept_;
  size_t width_ = 0;
};

const Projection& RaceProjection() {
  static const Projection projection(RaceCopies());
  return projection;
}

const Projection& HorseProjection() {
  static const Projection projection(HorseCopies());
  return projection;
}

const Projection& JockeyProjection() {
  static const Projection projection(JockeyCopies());
  return projection;
}

// Int(100 x done / total), held within 0..100; nothing to divide by shows 0.
int64_t ClampedPercent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  return std::clamp<int64_t>(100 * done / total, 0, 100);
}

// The fields of a race or runner record that make the race identity as the
// build matches it: year, month-day, racecourse and race number.
struct RaceKeyFields {
  Field year, monthDay, venue, raceNo;
  explicit RaceKeyFields(const Layout& layout)
      : year(layout["RaceId.Year"]),
        monthDay(layout["RaceId.MonthDay"]),
        venue(layout["RaceId.VenueCode"]),
        raceNo(layout["RaceId.RaceNo"]) {}
};

const RaceKeyFields& RaceRecordKey() {
  static const RaceKeyFields fields(RaceDetailLayout());
  return fields;
}

const RaceKeyFields& RunnerRecordKey() {
  static const RaceKeyFields fields(RaceRunnerLayout());
  return fields;
}

std::string RaceMatchKey(std::string_view record, const RaceKeyFields& f) {
  std::string key;
  key.reserve(static_cast<size_t>(f.year.width + f.monthDay.width + f.venue.width + f.raceNo.width));
  for (const Field field : {f.year, f.monthDay, f.venue, f.raceNo}) {
    const std::string_view bytes = FieldBytes(record, field);
    key += bytes;
    key.append(static_cast<size_t>(field.width) - bytes.size(), ' ');
  }
  return key;
}

}  // namespace

// What the tables keep of each record: the bytes of the fields the build
// copies (a Projection), the last record of a key in the place of the first.
struct BuildTables::Rows {
  struct HorseRow {
    std::string kept;
    std::string damBreedingNo;
    std::string damFoalOrder;  // filled in by the build
  };
  std::vector<HorseRow> horses;
  std::unordered_map<std::string, size_t> horseByPedigree;
  std::vector<std::string> jockeys;  // week's rows, then the shipped master's
  std::unordered_map<std::string, size_t> jockeyByCode;
  std::vector<std::string> races;
  std::unordered_map<std::string, size_t> raceByKey;
  std::unordered_set<std::string> sires, dams;
  int64_t horseMasters = 0, raceRecords = 0;  // records of the horse masters and races, as read

  // The row of `key` in `rows` made `row`: a key met before takes the later
  // record in its place.
  template <typename Row>
  static void Put(std::vector<Row>& rows, std::unordered_map<std::string, size_t>& index, std::string key, Row row) {
    const auto [it, added] = index.try_emplace(std::move(key), rows.size());
    if (added) {
      rows.push_back(std::move(row));
    } else {
      rows[it->second] = std::move(row);
    }
  }
};

BuildTables::BuildTables() : rows_(std::make_unique<Rows>()) {
  // A run of a horse without a master looks its sire and dam up as blanks.
  const std::string blank(static_cast<size_t>(HorseMasterLayout()["Pedigree[0].BreedingNo"].width), ' ');
  rows_->sires.insert(blank);
  rows_->dams.insert(blank);
}

BuildTables::~BuildTables() = default;

void BuildTables::AddHorseMaster(std::string_view record) {
  static const Field pedigree = HorseMasterLayout()["PedigreeNo"];
  static const Field sire = HorseMasterLayout()["Pedigree[0].BreedingNo"];
  static const Field dam = HorseMasterLayout()["Pedigree[1].BreedingNo"];
  Rows& r = *rows_;
  Rows::HorseRow row{HorseProjection().Of(record), ExtractField(record, dam), {}};
  r.sires.insert(ExtractField(record, sire));
  r.dams.insert(row.damBreedingNo);
  Rows::Put(r.horses, r.horseByPedigree, ExtractField(record, pedigree), std::move(row));
  ++r.horseMasters;
}

void BuildTables::AddJockey(std::string_view record) {
  static const Field code = JockeyMasterLayout()["KishuCode"];
  Rows::Put(rows_->jockeys, rows_->jockeyByCode, ExtractField(record, code), JockeyProjection().Of(record));
}

void BuildTables::AddRace(std::string_view record) {
  Rows::Put(rows_->races, rows_->raceByKey, RaceMatchKey(record, RaceRecordKey()), RaceProjection().Of(record));
  ++rows_->raceRecords;
}

const std::unordered_set<std::string>& BuildTables::Sires() const { return rows_->sires; }
const std::unordered_set<std::string>& BuildTables::Dams() const { return rows_->dams; }

namespace {

using Tables = BuildTables::Rows;

template <typename Map>
const std::string* Lookup(const Map& index, const std::vector<std::string>& rows, const std::string& key) {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &rows[it->second];
}

// One record of a horse's file, from runner record `runner`, made in `ex`
// (a new record, as NewExtendedStructureRecord makes it).
void AssembleRecord(const Tables& t, std::string_view runner, const Tables::HorseRow* horse, Record& ex) {
  static const Field runnerKishuCode = RaceRunnerLayout()["KishuCode"];
  CopyFrom(ex, runner, RunnerCopies());
  const Field damFoalOrder = ExFields().damFoalOrder;
  if (horse) {
    CopyFrom(ex, horse->kept, HorseProjection().kept());
    ex.Set(damFoalOrder, horse->damFoalOrder);
  } else {
    Blank(ex, HorseCopies());
    ex.Set(damFoalOrder, "");
  }
  const std::string* race = Lookup(t.raceByKey, t.races, RaceMatchKey(runner, RunnerRecordKey()));
  if (race) {
    CopyFrom(ex, *race, RaceProjection().kept());
    const std::string* jockey = Lookup(t.jockeyByCode, t.jockeys, ExtractField(runner, runnerKishuCode));
    if (jockey) {
      CopyFrom(ex, *jockey, JockeyProjection().kept());
    } else {
      Blank(ex, JockeyCopies());
    }
  } else {
    Blank(ex, RaceCopies());
    Blank(ex, JockeyCopies());
  }
}

// A horse the pass built: its runner records and how many of them the
// extended-structure file keeps (the last one dropped by the check below).
struct BuiltHorse {
  std::string runners;
  size_t kept = 0;
  const Tables::HorseRow* master = nullptr;
};

// Reads one horse's runner file into `buffer` (kept from one horse to the
// next) and keeps its records in `horse`. Returns "" on success, or why it
// failed.
std::string ReadHorse(const std::filesystem::path& folder, const Tables& t, const std::string& pedigreeNo,
                      ReadBuffer& buffer, BuildSummary& summary, BuiltHorse& horse) {
  const Layout& se = RaceRunnerLayout();
  const size_t runnerLength = static_cast<size_t>(se.size());
  const std::string name = weekfiles::HorseFileName(pedigreeNo);
  if (const ReadResult read = buffer.Read(ResolveInFolder(folder, name)); !read) {
    summary.unreadHorseFiles[pedigreeNo] = name + read.Note();
    return "出走馬ファイルを読めません" + read.Note();
  }
  const std::string_view runners = buffer.view();
  // Whole runner records, each the horse's own: a file with another horse's
  // record anywhere among its own is not the horse's.
  if (std::optional<std::string> problem = weekfiles::HorseFileProblem(pedigreeNo, runners)) {
    summary.unreadHorseFiles[pedigreeNo] = name + *problem;
    return "出走馬ファイルを読めません" + *problem;
  }
  const size_t n = runners.size() / runnerLength;
  horse.runners.assign(runners);
  horse.kept = n;
  if (n > 0) {
    static const Field raceId = se["RaceId"];
    static const Field umaban = se["Umaban"];
    const std::string_view entry = runners.substr(runners.size() - runnerLength);
    summary.entries.push_back({pedigreeNo, ExtractField(entry, raceId), ExtractField(entry, umaban)});
    // The horse's own pedigree number finds its master.
    if (auto it = t.horseByPedigree.find(pedigreeNo); it != t.horseByPedigree.end()) horse.master = &t.horses[it->second];
  }
  // A last record made before the record ahead of it is dropped (the
  // extended-structure record's creation date is its runner record's).
  if (n >= 2) {
    static const Field created = se["CreatedDate"];
    const auto date = [&](size_t j) { return LeadingNumber(FieldBytes(runners.substr(j * runnerLength, runnerLength), created)); };
    if (date(n - 1) < date(n - 2)) {
      --horse.kept;
      ++summary.lastRecordsDropped;
    }
  }
  summary.recordsWritten += static_cast<int>(horse.kept);
  return {};
}

// `runs` made `n` records of `layout`, each taken into the storage of a
// record it held before, or of one it held for an earlier horse.
void SizeRuns(std::vector<Record>& runs, std::vector<Record>& spare, size_t n, const Layout& layout) {
  while (runs.size() > n) {
    spare.push_back(std::move(runs.back()));
    runs.pop_back();
  }
  while (runs.size() < n) {
    if (spare.empty()) {
      runs.emplace_back(layout);
    } else {
      runs.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
}

}  // namespace

struct ExtendedStructureBuild::State {
  explicit State(BuildTables::Rows& t) : tables(t) {}
  BuildTables::Rows& tables;
  std::unordered_map<std::string, BuiltHorse> horses;
  const Record blank = NewExtendedStructureRecord();
  mutable std::vector<Record> spare;  // storage of records Assemble gave back
};

ExtendedStructureBuild::ExtendedStructureBuild(BuildTables& tables, const DamFoalIndex* damFoals, Reporter& reporter)
    : state_(std::make_unique<State>(*tables.rows_)) {
  // Each horse's foal order among its dam's foals, moving the bar per
  // horse-master record as read.
  static const DamFoalIndex none = DamFoalIndex::Of({});
  const DamFoalIndex& foals = damFoals != nullptr ? *damFoals : none;
  Tables& t = state_->tables;
  for (const auto& [pedigreeNo, row] : t.horseByPedigree) {
    Tables::HorseRow& horse = t.horses[row];
    horse.damFoalOrder = foals.Order(pedigreeNo, horse.damBreedingNo);
  }
  for (int64_t i = 1; i <= t.horseMasters; ++i) reporter.Progress(kProgressBar, ClampedPercent(i, t.horseMasters), 100);
}

ExtendedStructureBuild::~ExtendedStructureBuild() = default;

BuildSummary ExtendedStructureBuild::Build(const std::filesystem::path& folder,
                                           const std::vector<std::string>& weekHorseList, Reporter& reporter,
                                           const std::function<std::string(const std::string&)>& built) {
  BuildSummary summary;
  ReadBuffer buffer;
  const int64_t raceCount = state_->tables.raceRecords;
  for (size_t i = 0; i < weekHorseList.size(); ++i) {
    const std::string& p = weekHorseList[i];
    std::string failure;
    if (!IsPedigreeNo(p)) {
      failure = "血統登録番号が10桁の数字ではありません";
    } else {
      BuiltHorse horse;
      try {
        failure = ReadHorse(folder, state_->tables, p, buffer, summary, horse);
      } catch (const std::exception& e) {
        failure = e.what();
      }
      if (failure.empty()) {
        state_->horses.insert_or_assign(p, std::move(horse));
        if (built) failure = built(p);
      }
    }
    if (failure.empty()) {
      ++summary.horsesBuilt;
    } else {
      summary.failures.push_back(Cp932ToUtf8(p) + ": " + failure);
      summary.failedHorses.push_back(p);
    }
    reporter.Progress(kProgressBar, ClampedPercent(static_cast<int64_t>(i) + 1, raceCount), 100);
  }
  return summary;
}

bool ExtendedStructureBuild::Built(const std::string& pedigreeNo) const { return state_->horses.count(pedigreeNo) != 0; }

void ExtendedStructureBuild::Assemble(const std::string& pedigreeNo, std::vector<Record>& runs) const {
  const auto it = state_->horses.find(pedigreeNo);
  const size_t n = it == state_->horses.end() ? 0 : it->second.kept;
  SizeRuns(runs, state_->spare, n, ExtendedStructureLayout());
  if (n == 0) return;
  const BuiltHorse& horse = it->second;
  const size_t runnerLength = static_cast<size_t>(RaceRunnerLayout().size());
  for (size_t j = 0; j < n; ++j) {
    Record& ex = runs[j];
    ex.bytes().assign(state_->blank.bytes());
    AssembleRecord(state_->tables, std::string_view(horse.runners).substr(j * runnerLength, runnerLength),
                   horse.master, ex);
  }
}

BuildSummary BuildExtendedStructures(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                                     BuildTables& tables, const DamFoalIndex* damFoals, Reporter& reporter) {
  if (weekHorseList.empty()) return {};  // no horse: nothing to build from the tables
  ExtendedStructureBuild build(tables, damFoals, reporter);
  // One listing of the folder: a file not made yet, looked up on its own,
  // would list the growing folder once per horse.
  const FolderIndex exFolder(ResolveInFolder(folder, weekfiles::kExtendedFolder));
  std::vector<Record> runs;
  std::string bytes;
  return build.Build(folder, weekHorseList, reporter, [&](const std::string& p) -> std::string {
    build.Assemble(p, runs);
    bytes.clear();
    for (const Record& ex : runs) bytes += ex.bytes();
    if (const WriteResult written = ReplaceFileWhole(exFolder.Resolve(ExtendedStructureLeafName(p)), bytes); !written)
      return "拡大構造体ファイルを書けません" + written.Note();
    return {};
  });
}

}  // namespace konshu
