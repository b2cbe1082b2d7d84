#pragma once
// The factor calculation of step ⑤: for every horse of the week, three passes
// over its extended-structure file. Pass 1 gives the last four runs their
// actual speeds and 30 factor codes; pass 2 turns the codes of every run into
// category indices of the run's surface; pass 3 gives every run its factor
// weights and predicted speeds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calculation/build.h"
#include "calculation/factor_items.h"
#include "common/factorweights.h"
#include "common/layout.h"
#include "common/reporter.h"

namespace konshu {

// A progress bar's value: Int(100 x done / total), kept within 0..100;
// 0 when total is 0.
int ProgressPercent(int64_t done, int64_t total);

// The surface of a run by its TrackCode, compared as text: "10".."22" turf,
// "23".."29" dirt, "50".."59" jumps; nullopt for any other code.
std::optional<Surface> RunSurface(const Record& run);

// The race date yyyymmdd (RaceId.Year and RaceId.MonthDay, leading digits).
int64_t RaceDateNumber(const Record& run);

// Why a run takes no part in a pass: its race date is before 20160101, its
// racecourse lies outside "01".."10", or its track is outside "10".."59"
// (pass 1) or has no surface (passes 2 and 3).
bool LeftOutForDate(const Record& run);
bool LeftOutOfCodes(const Record& run);       // pass 1
bool LeftOutOfCategories(const Record& run);  // passes 2 and 3

// The category codes of one surface's set, indexed for matching.
class CategoryMatcher {
 public:
  explicit CategoryMatcher(const FactorWeightSet& set);
  // The first category j = 1..Total(k) whose code equals `code` exactly
  // (the whole fixed-width field, trailing blanks included); for item 2 with
  // no exact match, the first category whose first five characters equal
  // "6" + characters 2 to 5 of the code; otherwise 0.
  int Match(int k, std::string_view code) const;

 private:
  // Found by a string_view without making a string of it.
  struct CodeHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using CodeIndex = std::unordered_map<std::string, int, CodeHash, std::equal_to<>>;
  std::vector<CodeIndex> exact_;  // per item: code -> first category
  CodeIndex itemTwoPrefix_;       // first five characters -> first category
};

// The category index of item k for a factor code (0 when nothing matches).
int MatchItemCategory(const CategoryMatcher& matcher, int k, std::string_view code);

// FC(1..30) of the run := the matched indices of F1..F30.
void MatchItemCategories(Record& run, const CategoryMatcher& matcher);

// One surface's set as the calculation uses it: its own copy (item 1's
// empty categories are filled in on it) and the matcher of its codes.
struct LoadedSurfaceSet {
  FactorWeightSet weights;
  CategoryMatcher matcher;
  explicit LoadedSurfaceSet(FactorWeightSet set);
};

// The three surfaces' sets of one job, each made once, when first needed,
// from the files under `folder` or from their texts as the job read them.
// A set whose files cannot be read is nullptr; its faults are kept.
class SurfaceSets {
 public:
  explicit SurfaceSets(const std::filesystem::path& folder);
  explicit SurfaceSets(FactorWeightTexts texts);
  LoadedSurfaceSet* Get(Surface surface);
  // The faults of the sets that could not be read, one line each.
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  FactorWeightTexts texts_;
  std::unique_ptr<LoadedSurfaceSet> sets_[3];
  bool tried_[3] = {false, false, false};
  std::vector<std::string> faults_;
};

// The three passes over one horse's records (file order, last = this week's
// entry), in memory: the caller writes the records back once all three have
// run. `hooks` take the progress of pass 1 and the pump between passes.
// Throws when a run's surface set cannot be read (std::runtime_error).
// Returns the number of records pass 1 computed.
struct HorsePassHooks {
  virtual ~HorsePassHooks() = default;
  virtual void Progress(std::string_view bar, int value) { (void)bar; (void)value; }
  virtual void Pump() {}
};
int CalculateHorseFactors(std::vector<Record>& runs, const FactorItemContext& ctx, SurfaceSets& sets,
                          HorsePassHooks& hooks);

// What the calculation left in the last record of a horse's file: its race
// and its index (SpeedValue(6)).
struct ComputedEntry {
  std::string raceId;
  float index = 0.0f;
};

struct FactorSummary {
  int horses = 0;                // horses of the list
  int64_t records = 0;           // records in their files
  int64_t recordsComputed = 0;   // records pass 1 gave speeds and codes
  // The horses that failed (pedigree numbers as listed), their
  // extended-structure files (relative names), and one line per failure
  // saying why.
  std::vector<std::string> failedHorses;
  std::vector<std::string> failedFiles;
  std::vector<std::string> failures;
  // The factor-weight faults that made horses fail.
  std::vector<std::string> weightFaults;
  // The last record of each horse computed, by pedigree number.
  std::unordered_map<std::string, ComputedEntry> computed;
};

// The statistics and factor weights the calculation reads, each read whole
// and checked once by the step (its table of inputs). A file without an
// index holds no record.
struct FactorInputs {
  const StatsIndex* jockeys = nullptr;   // OPTION1N/KISHUSEISEI.dat
  const StatsIndex* trainers = nullptr;  // OPTION1N/CHOKYOSEISEI.dat
  const StatsIndex* sires = nullptr;     // OPTION1N/STALLION.dat
  const StatsIndex* mares = nullptr;     // OPTION1N/MARE.dat
  std::string_view horseStatsThisWeek;   // OPTION1N/KYOSOBATHISWEEK.dat as the step made it
  FactorWeightTexts weights;             // the factor-weight files (none: read from the folder)
};

// Where the calculation puts each horse's records once computed (or, when
// the calculation failed, as built): `pedigreeNo`'s extended-structure file
// is to hold `bytes`, whole. Returns what became of that.
using ExtendedStructureWriter = std::function<WriteResult(const std::string& pedigreeNo, std::string_view bytes)>;

// The factor calculation over the horses of `weekHorseList` (pedigree
// numbers in the order of KETTONUMTHISWEEKN.dat) under the application
// folder `folder`, from `inputs`. A horse's records are assembled by `build`
// when given (a horse it did not build is left to it), otherwise read from
// its extended-structure file; the file is then replaced whole (by the
// records as built when the calculation failed), through `write` when
// given. Each surface's factor-weight set is made once. Progress goes to
// "ProgressBar4" (per record of pass 1) and "ProgressBar3" (per horse). A
// horse that fails is reported in the summary and the calculation goes on
// with the next.
FactorSummary CalculateFactors(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                               const FactorInputs& inputs, Reporter& reporter,
                               const ExtendedStructureBuild* build = nullptr, const ExtendedStructureWriter& write = {});

}  // namespace konshu
