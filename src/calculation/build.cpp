#include "calculation/build.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <string_view>
#include <unordered_map>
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

// The input tables of one build: views of the records of its inputs, which
// outlive it. Lookups give the last row in file order.
struct Tables {
  struct HorseRow {
    std::string_view master;  // the horse master record
    std::string damFoalOrder;
  };
  std::vector<HorseRow> horses;
  std::unordered_map<std::string, size_t> horseByPedigree;
  std::vector<std::string_view> jockeys;  // week's rows, then the shipped master's
  std::unordered_map<std::string, size_t> jockeyByCode;
  std::vector<std::string_view> races;
  std::unordered_map<std::string, size_t> raceByKey;
};

// Each record of `bytes` (whole records of `layout`, as the step's table
// checked them), one after another.
template <typename Each>
void ForEachRecord(std::string_view bytes, const Layout& layout, Each each) {
  const size_t length = static_cast<size_t>(layout.size());
  for (size_t at = 0; at + length <= bytes.size(); at += length) each(bytes.substr(at, length));
}

// The tables of the inputs.
Tables LoadTables(const BuildInputs& inputs, Reporter& reporter) {
  Tables t;
  const DamFoalIndex damFoals(inputs.damFoals);
  {
    const Layout& um = HorseMasterLayout();
    const Field pedigree = um["PedigreeNo"];
    const Field dam = um["Pedigree[1].BreedingNo"];
    const int64_t count = static_cast<int64_t>(inputs.horseMasters.size() / static_cast<size_t>(um.size()));
    t.horses.reserve(static_cast<size_t>(count));
    int64_t i = 0;
    ForEachRecord(inputs.horseMasters, um, [&](std::string_view rec) {
      const std::string key = ExtractField(rec, pedigree);
      t.horses.push_back({rec, damFoals.Order(key, ExtractField(rec, dam))});
      t.horseByPedigree[key] = t.horses.size() - 1;
      reporter.Progress(kProgressBar, ClampedPercent(++i, count), 100);
    });
  }
  {
    const Field code = JockeyMasterLayout()["KishuCode"];
    for (const std::string_view masters : {inputs.jockeyMasters, inputs.shippedJockeyMasters}) {
      ForEachRecord(masters, JockeyMasterLayout(), [&](std::string_view rec) {
        t.jockeyByCode[ExtractField(rec, code)] = t.jockeys.size();
        t.jockeys.emplace_back(rec);
      });
    }
  }
  ForEachRecord(inputs.races, RaceDetailLayout(), [&](std::string_view rec) {
    t.raceByKey[RaceMatchKey(rec, RaceRecordKey())] = t.races.size();
    t.races.emplace_back(rec);
  });
  return t;
}

template <typename Map>
const std::string_view* Lookup(const Map& index, const std::vector<std::string_view>& rows, const std::string& key) {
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
    CopyFrom(ex, horse->master, HorseCopies());
    ex.Set(damFoalOrder, horse->damFoalOrder);
  } else {
    Blank(ex, HorseCopies());
    ex.Set(damFoalOrder, "");
  }
  const std::string_view* race = Lookup(t.raceByKey, t.races, RaceMatchKey(runner, RunnerRecordKey()));
  if (race) {
    CopyFrom(ex, *race, RaceCopies());
    const std::string_view* jockey = Lookup(t.jockeyByCode, t.jockeys, ExtractField(runner, runnerKishuCode));
    if (jockey) {
      CopyFrom(ex, *jockey, JockeyCopies());
    } else {
      Blank(ex, JockeyCopies());
    }
  } else {
    Blank(ex, RaceCopies());
    Blank(ex, JockeyCopies());
  }
}

double CreatedDateNumber(std::string_view exBytes) { return LeadingNumber(FieldBytes(exBytes, ExFields().createdDate)); }

// What the build keeps from one horse to the next: the buffer a runner file
// is read into, a new record and the record being made.
struct HorseScratch {
  ReadBuffer buffer;
  const Record blank = NewExtendedStructureRecord();
  Record ex = blank;
};

// Builds one horse's records into `out`, from its runner file. Returns ""
// on success, or why it failed.
std::string BuildHorse(const std::filesystem::path& folder, const Tables& t, const std::string& pedigreeNo,
                       HorseScratch& scratch, BuildSummary& summary, std::string& out) {
  ReadBuffer& buffer = scratch.buffer;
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
    summary.unreadHorseFiles[pedigreeNo] = *problem;
    return "出走馬ファイルを読めません" + problem->substr(std::min(name.size(), problem->size()));
  }
  const int64_t n = static_cast<int64_t>(runners.size() / runnerLength);
  if (n > 0) {
    static const Field raceId = se["RaceId"];
    static const Field umaban = se["Umaban"];
    const std::string_view entry = runners.substr(runners.size() - runnerLength);
    summary.entries.push_back({pedigreeNo, ExtractField(entry, raceId), ExtractField(entry, umaban)});
  }
  const size_t len = static_cast<size_t>(kExtendedStructureLength);
  out.clear();
  if (n > 0) {
    // The horse's own pedigree number finds its master.
    const Tables::HorseRow* horse = nullptr;
    if (auto it = t.horseByPedigree.find(pedigreeNo); it != t.horseByPedigree.end()) horse = &t.horses[it->second];
    out.reserve(static_cast<size_t>(n) * len);
    Record& ex = scratch.ex;
    for (int64_t j = 1; j <= n; ++j) {
      const std::string_view runner = runners.substr(static_cast<size_t>(j - 1) * runnerLength, runnerLength);
      ex.bytes().assign(scratch.blank.bytes());
      AssembleRecord(t, runner, horse, ex);
      out += ex.bytes();
    }
    // A last record made before the record ahead of it is dropped.
    if (n >= 2) {
      const std::string_view last = std::string_view(out).substr(out.size() - len);
      const std::string_view before = std::string_view(out).substr(out.size() - 2 * len, len);
      if (CreatedDateNumber(last) < CreatedDateNumber(before)) {
        out.resize(out.size() - len);
        ++summary.lastRecordsDropped;
      }
    }
  }
  summary.recordsWritten += static_cast<int>(out.size() / len);
  return {};
}

}  // namespace

BuildSummary BuildExtendedStructures(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                                     const BuildInputs& inputs, Reporter& reporter, BuiltFiles* built) {
  BuildSummary summary;
  if (weekHorseList.empty()) return summary;  // no horse: nothing to build from the tables
  const Tables tables = LoadTables(inputs, reporter);
  // One listing of the folder: a file not made yet, looked up on its own,
  // would list the growing folder once per horse.
  std::optional<FolderIndex> exFolder;
  if (built == nullptr) exFolder.emplace(ResolveInFolder(folder, weekfiles::kExtendedFolder));
  HorseScratch scratch;
  const int64_t raceCount = static_cast<int64_t>(tables.races.size());
  for (size_t i = 0; i < weekHorseList.size(); ++i) {
    const std::string& p = weekHorseList[i];
    std::string failure;
    if (!IsPedigreeNo(p)) {
      failure = "血統登録番号が10桁の数字ではありません";
    } else {
      std::string out;
      try {
        failure = BuildHorse(folder, tables, p, scratch, summary, out);
      } catch (const std::exception& e) {
        failure = e.what();
      }
      if (failure.empty() && built != nullptr) {
        (*built)[p] = std::move(out);
      } else if (failure.empty()) {
        if (const WriteResult written = ReplaceFileWhole(exFolder->Resolve(ExtendedStructureLeafName(p)), out); !written)
          failure = "拡大構造体ファイルを書けません" + written.Note();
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

}  // namespace konshu
