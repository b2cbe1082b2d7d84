/*
 * Runs the factor calculation for each listed horse and writes the horse's records back whole.
 * CalculateFactors indexes the week's statistics once, builds a FactorItemContext and a
 * SurfaceSets that loads each surface's factor-weight set on first demand, then for every horse
 * assembles or reads its fixed-length records and hands them to CalculateHorseFactors. That
 * function runs three passes in order: pass 1 stores actual speeds and factor codes, pass 2 turns
 * codes into category indices with the surface's CategoryMatcher, and pass 3 derives weights and
 * predicted speeds from those indices. Each pass reads what the one before stored. A horse whose
 * calculation throws is recorded in the FactorSummary and the loop goes on.
 */
#include "calculation/passes.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "calculation/factor_helpers.h"
#include "calculation/predicted.h"
#include "calculation/runspeeds.h"
#include "common/exrecord.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/stats.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

// A run whose yyyymmdd number is below this is left out of every pass.
constexpr int64_t kFirstComputedDate = 20160101;
constexpr int kPassOneRuns = 4;  // pass 1 covers the last four records

// Blank texts written in place of a left-out run's speed texts and category indices.
const std::string kBlankSpeed(7, ' ');
const std::string kBlankIndex(4, ' ');

std::string_view TrackCodeOf(const Record& run) { return run.View(ExFields().trackCode); }

bool InRange(std::string_view v, std::string_view lo, std::string_view hi) { return v >= lo && v <= hi; }

// Venue codes are compared as text; anything outside "01".."10", blank included, is left out.
bool LeftOutForCourse(const Record& run) { return !InRange(run.View(ExFields().venueCode), "01", "10"); }

// The surface's enum value serves as the index into the three-slot arrays of SurfaceSets.
size_t SurfaceSlot(Surface s) { return static_cast<size_t>(s); }

const char* SurfaceName(Surface s) {
  switch (s) {
    case Surface::Turf:
      return "芝";
    case Surface::Dirt:
      return "ダート";
    case Surface::Jumps:
      return "障害";
  }
  return "";
}

// Pass 1 on record j: actual speeds and factor codes, or blanks for a run
// left out.
void ComputeCodes(std::vector<Record>& runs, int j, const FactorItemContext& ctx) {
  // j counts from 1, so record j sits at index j - 1.
  Record& run = runs[static_cast<size_t>(j - 1)];
  // A left-out run gets its three actual-speed texts blanked and every factor code emptied, so no
  // stale value stays.
  if (LeftOutOfCodes(run)) {
    for (int i = 0; i <= 2; ++i) SetSpeedText(run, i, kBlankSpeed);
    for (int k = 1; k <= kFactorItemCount; ++k) SetFactorCode(run, k, "");
    return;
  }
  // Each value is stored before the next is computed: the categorisers read
  // what was set before them.
  SetSpeedText(run, 0, ComputeAgariSpeed(run));
  SetSpeedText(run, 1, ComputePaceSpeed(run));
  SetSpeedText(run, 2, ComputeSohaSpeed(run));
  for (int k = 1; k <= kFactorItemCount; ++k) SetFactorCode(run, k, CategorizeItem(k, ctx, runs, j));
}

// RunSurface is dereferenced unchecked, so callers pass only runs not left out of categories. The
// error propagates out of CalculateHorseFactors and fails the whole horse.
LoadedSurfaceSet& SetOfRun(const Record& run, SurfaceSets& sets) {
  const Surface surface = *RunSurface(run);
  LoadedSurfaceSet* set = sets.Get(surface);
  if (set == nullptr) {
    throw std::runtime_error(std::string(SurfaceName(surface)) + "の予想因子ウエイトが読めません");
  }
  return *set;
}

// The passes over one horse's records in memory: its file is replaced whole
// once all three have run, so a horse that fails keeps its file as it was.
class JobHooks : public HorsePassHooks {
 public:
  // Forwards pass progress to the reporter on a scale of 100.
  explicit JobHooks(Reporter& reporter) : reporter_(reporter) {}
  void Progress(std::string_view bar, int value) override { reporter_.Progress(bar, value, 100); }
  void Pump() override { reporter_.Pump(); }

 private:
  Reporter& reporter_;
};

}  // namespace

// 3 done of 8 gives 37.5, whole part 37; values below 0 or above 100, e.g. done beyond total, are
// clamped.
int ProgressPercent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  const int64_t v = WholePart(100.0 * static_cast<double>(done) / static_cast<double>(total));
  return static_cast<int>(v < 0 ? 0 : (v > 100 ? 100 : v));
}

std::optional<Surface> RunSurface(const Record& run) {
  const std::string_view t = TrackCodeOf(run);
  if (InRange(t, "10", "22")) return Surface::Turf;
  if (InRange(t, "23", "29")) return Surface::Dirt;
  if (InRange(t, "50", "59")) return Surface::Jumps;
  return std::nullopt;
}

// A date that does not read as a finite number gives 0, which falls below kFirstComputedDate and
// leaves the run out.
int64_t RaceDateNumber(const Record& run) {
  const double v = LeadingNumber(run.View(ExFields().raceDate));
  return std::isfinite(v) ? static_cast<int64_t>(v) : 0;
}

bool LeftOutForDate(const Record& run) { return RaceDateNumber(run) < kFirstComputedDate; }

// Pass 1 accepts tracks "30".."49", which have no surface, so such a run gets codes but blank
// category indices and predicted speeds.
bool LeftOutOfCodes(const Record& run) {
  return LeftOutForDate(run) || LeftOutForCourse(run) || !InRange(TrackCodeOf(run), "10", "59");
}

bool LeftOutOfCategories(const Record& run) {
  return LeftOutForDate(run) || LeftOutForCourse(run) || !RunSurface(run).has_value();
}

// exact_ has one slot more than there are items so item k indexes it directly; slot 0 stays empty.
CategoryMatcher::CategoryMatcher(const FactorWeightSet& set) : exact_(kFactorWeightItems + 1) {
  for (int k = 1; k <= kFactorWeightItems; ++k) {
    auto& index = exact_[static_cast<size_t>(k)];
    for (int j = 1; j <= set.Total(k); ++j) index.emplace(std::string(set.Code(k, j)), j);  // first one stays
  }
  for (int j = 1; j <= set.Total(2); ++j) {
    const std::string_view code = set.Code(2, j);
    // Item 2 codes shorter than five characters are not indexed by prefix; emplace keeps the first
    // category of each prefix.
    if (code.size() >= 5) itemTwoPrefix_.emplace(std::string(code.substr(0, 5)), j);
  }
}

int CategoryMatcher::Match(int k, std::string_view code) const {
  // The lookup takes a string_view through the transparent hash, so no string is made; items
  // outside 1..kFactorWeightItems match nothing.
  if (k < 1 || k > kFactorWeightItems) return 0;
  const auto& index = exact_[static_cast<size_t>(k)];
  if (auto it = index.find(code); it != index.end()) return it->second;
  if (k == 2) {
    // Fallback for item 2: "6" followed by characters 2 to 5 of the code, e.g. "A1234" looks up
    // "61234".
    const std::string second = "6" + Mid(code, 2, 4);
    if (auto it = itemTwoPrefix_.find(second); it != itemTwoPrefix_.end()) return it->second;
  }
  return 0;
}

int MatchItemCategory(const CategoryMatcher& matcher, int k, std::string_view code) { return matcher.Match(k, code); }

void MatchItemCategories(Record& run, const CategoryMatcher& matcher) {
  // Items beyond kFactorWeightItems get index 0, since Match rejects them.
  for (int k = 1; k <= kFactorItemCount; ++k) SetCategoryIndex(run, k, MatchItemCategory(matcher, k, FactorCodeView(run, k)));
}

// weights is declared before matcher, so the matcher indexes the moved set; filling item 1
// afterwards changes only weights, not the codes the matcher holds.
LoadedSurfaceSet::LoadedSurfaceSet(FactorWeightSet set) : weights(std::move(set)), matcher(weights) {
  FillItemOneEmptyCategories(weights);
}

SurfaceSets::SurfaceSets(const std::filesystem::path& folder) : texts_(FolderFactorWeightTexts(folder)) {}

SurfaceSets::SurfaceSets(FactorWeightTexts texts) : texts_(std::move(texts)) {}

LoadedSurfaceSet* SurfaceSets::Get(Surface surface) {
  const size_t i = SurfaceSlot(surface);
  // Each surface is tried once per job: a failed load stays nullptr for every later horse and its
  // faults are recorded only once.
  if (!tried_[i]) {
    tried_[i] = true;
    std::vector<FactorWeightError> errors;
    std::optional<FactorWeightSet> set = LoadFactorWeightSet(surface, texts_, errors);
    // When the set loads, its calculation faults replace the load errors, and any of them keeps
    // the set out.
    if (set) errors = CalculationFaults(*set);
    if (set && errors.empty()) {
      sets_[i] = std::make_unique<LoadedSurfaceSet>(std::move(*set));
    } else {
      for (const FactorWeightError& e : errors) faults_.push_back(e.Text());
    }
  }
  return sets_[i].get();
}

int CalculateHorseFactors(std::vector<Record>& runs, const FactorItemContext& ctx, SurfaceSets& sets,
                          HorsePassHooks& hooks) {
  const int n = static_cast<int>(runs.size());
  // An empty horse returns 0 without any progress or pump call.
  if (n == 0) return 0;
  int computed = 0;

  // Pass 1: speeds and factor codes of the last four records.
  const int start = n <= kPassOneRuns - 1 ? 1 : n - (kPassOneRuns - 1);
  // With n = 10 pass 1 covers records 7 to 10; with three records or fewer it covers them all.
  for (int j = start; j <= n; ++j) {
    const Record& run = runs[static_cast<size_t>(j - 1)];
    // Runs left out for their date report no progress; left-out runs still go through
    // ComputeCodes, which blanks them.
    const bool outForDate = LeftOutForDate(run);
    if (!LeftOutOfCodes(run)) ++computed;
    ComputeCodes(runs, j, ctx);
    if (!outForDate) hooks.Progress("ProgressBar4", ProgressPercent(j, n));
  }
  hooks.Pump();

  // Pass 2: category indices of every record.
  for (int j = 1; j <= n; ++j) {
    Record& run = runs[static_cast<size_t>(j - 1)];
    if (LeftOutOfCategories(run)) {
      for (int k = 1; k <= kFactorItemCount; ++k) SetCategoryIndexText(run, k, kBlankIndex);
    } else {
      MatchItemCategories(run, SetOfRun(run, sets).matcher);
    }
  }
  hooks.Pump();

  // Pass 3: weights and predicted speeds of every record.
  for (int j = 1; j <= n; ++j) {
    Record& run = runs[static_cast<size_t>(j - 1)];
    if (LeftOutOfCategories(run)) {
      // A left-out run gets speed texts 6 to 9 blanked and zero weights for every item.
      for (int i = 6; i <= 9; ++i) SetSpeedText(run, i, kBlankSpeed);
      const ExtendedStructureFields& f = ExFields();
      for (int k = 1; k <= kFactorItemCount; ++k) {
        SetSingle(run, f.agariWeight.Element(k), 0.0f);
        SetSingle(run, f.paceWeight.Element(k), 0.0f);
        SetSingle(run, f.sohaWeight.Element(k), 0.0f);
      }
    } else {
      ComputePredictedSpeeds(run, SetOfRun(run, sets).weights);
    }
  }
  return computed;
}

FactorSummary CalculateFactors(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                               const FactorInputs& inputs, Reporter& reporter, const ExtendedStructureBuild* build,
                               const ExtendedStructureWriter& write) {
  FactorSummary summary;
  summary.horses = static_cast<int>(weekHorseList.size());

  // The statistics, each indexed once for the whole job.
  const StatsIndex horsesThisWeek(inputs.horseStatsThisWeek, RaceHorseStatsLayout());
  FactorItemContext ctx;
  ctx.jockeys = inputs.jockeys;
  ctx.trainers = inputs.trainers;
  ctx.stallions = inputs.sires;
  ctx.mares = inputs.mares;
  // Points at a local index, so the context is valid only for this call.
  ctx.horsesThisWeek = &horsesThisWeek;

  SurfaceSets sets(inputs.weights ? inputs.weights : FolderFactorWeightTexts(folder));
  const Layout& layout = ExtendedStructureLayout();
  const size_t len = static_cast<size_t>(kExtendedStructureLength);
  // One listing of the folder: a file the build makes is not there yet,
  // and looked up on its own would list the folder once per horse.
  std::optional<FolderIndex> exFolder;
  // The folder is listed only when records are read from it or written through the default writer,
  // which dereferences exFolder.
  if (!write || build == nullptr) exFolder.emplace(ResolveInFolder(folder, weekfiles::kExtendedFolder));
  const ExtendedStructureWriter replace =
      write ? write : ExtendedStructureWriter([&](const std::string& p, std::string_view bytes) {
        return ReplaceFileWhole(exFolder->Resolve(ExtendedStructureLeafName(p)), bytes);
      });
  const int64_t horseCount = static_cast<int64_t>(weekHorseList.size());
  // Kept from one horse to the next: the records (their storage) and the
  // bytes of a file.
  std::vector<Record> runs;
  std::string bytes;
  // Concatenates the record bytes in order into the reused buffer; the view is valid until the
  // next call.
  const auto recordsText = [&]() -> std::string_view {
    bytes.clear();
    for (const Record& run : runs) bytes += run.bytes();
    return bytes;
  };
  for (int64_t i = 1; i <= horseCount; ++i) {
    const std::string& p = weekHorseList[static_cast<size_t>(i - 1)];
    const std::string name = ExtendedStructureFileName(p);
    // A pedigree number the build did not build only advances the per-horse progress.
    if (build != nullptr && IsPedigreeNo(p) && !build->Built(p)) {
      // The build failed the horse and said why: its file is left to the build.
      reporter.Progress("ProgressBar3", ProgressPercent(i, horseCount), 100);
      continue;
    }
    try {
      if (!IsPedigreeNo(p)) throw std::runtime_error("血統登録番号ではありません");
      if (build != nullptr) {
        build->Assemble(p, runs);
      } else {
        const std::filesystem::path path = exFolder->Resolve(ExtendedStructureLeafName(p));
        std::string read;
        if (const ReadResult result = ReadRecordInput(path, len, read, false, ExtendedStructureMarks(p)); !result)
          throw std::runtime_error("ファイルを読めません" + result.Note());
        runs.clear();
        // Whole records only: a trailing piece shorter than len is ignored.
        for (size_t at = 0; at + len <= read.size(); at += len) runs.emplace_back(layout, std::string_view(read).substr(at, len));
      }
      summary.records += static_cast<int64_t>(runs.size());
      JobHooks hooks(reporter);
      const int computed = CalculateHorseFactors(runs, ctx, sets, hooks);
      // With a build the file is written even when it holds no records; without one an empty file
      // is left untouched.
      if (!runs.empty() || build != nullptr) {
        if (const WriteResult written = replace(p, recordsText()); !written)
          throw std::runtime_error("ファイルを書けません" + written.Note());
      }
      if (!runs.empty()) {
        // Looked up once in the layout, on first use.
        static const Field raceId = layout["RaceId"];
        summary.computed[p] = ComputedEntry{std::string(runs.back().View(raceId)), GetSpeedValue(runs.back(), 6)};
      }
      summary.recordsComputed += computed;
    } catch (const std::exception& e) {
      // The horse keeps the records as built, without a calculation.
      std::string failure = e.what();
      // Only a valid pedigree number with a build is rebuilt and written back, and a write failure
      // is added to the message; otherwise the file is not written.
      if (build != nullptr && IsPedigreeNo(p)) {
        build->Assemble(p, runs);
        if (const WriteResult kept = replace(p, recordsText()); !kept) failure += "、ファイルを書けません" + kept.Note();
      }
      summary.failedHorses.push_back(p);
      summary.failedFiles.push_back(name);
      summary.failures.push_back(name + ": " + failure);
    }
    reporter.Pump();
    reporter.Progress("ProgressBar3", ProgressPercent(i, horseCount), 100);
  }
  // Faults of every surface set that failed to load during the job.
  summary.weightFaults = sets.Faults();
  return summary;
}

}  // namespace konshu
