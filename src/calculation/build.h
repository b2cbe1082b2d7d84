#pragma once
// Building the extended-structure files: for every horse of the week, one
// ExtendedStructureRecord per record of its runner file
// UMAGOTOTHISWEEKN\<p>.dat, with the run's race (RATHISWEEKNNEW.dat), horse
// master (UMTHISWEEKNNEW.dat) and jockey (KSTHISWEEKN.dat, then the shipped
// OPTION1N\KS20190101NEW.dat) copied in; the calculation area is left not set.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/reporter.h"

namespace konshu {

class DamFoalIndex;
class Record;

// The tables the build copies from, made record by record as the step
// reads its inputs: of each record only the fields the build copies are
// kept, and of records with the same key the last in file order.
class BuildTables {
 public:
  BuildTables();
  ~BuildTables();
  BuildTables(const BuildTables&) = delete;
  BuildTables& operator=(const BuildTables&) = delete;

  void AddHorseMaster(std::string_view record);  // of UMTHISWEEKNNEW.dat
  void AddJockey(std::string_view record);       // of KSTHISWEEKN.dat, then of OPTION1N/KS20190101NEW.dat
  void AddRace(std::string_view record);         // of RATHISWEEKNNEW.dat

  // The breeding numbers of the horse masters' sires and dams, and blanks
  // (what a run of a horse without a master holds): all a run of the week's
  // horses can look the statistics up by.
  const std::unordered_set<std::string>& Sires() const;
  const std::unordered_set<std::string>& Dams() const;

  struct Rows;

 private:
  friend class ExtendedStructureBuild;
  std::unique_ptr<Rows> rows_;
};

// This week's entry of a horse: the last record of its runner file.
struct HorseEntry {
  std::string pedigreeNo;
  std::string raceId;  // JvRaceId, 16 characters
  std::string umaban;
};

struct BuildSummary {
  int horsesBuilt = 0;     // files written (an empty runner file counts)
  int recordsWritten = 0;  // records in the files after the drop check
  int lastRecordsDropped = 0;
  // One line per horse that failed or was skipped (its pedigree number and why).
  std::vector<std::string> failures;
  // The list entries of those horses, as they stand in the list.
  std::vector<std::string> failedHorses;
  // Of those, the horses whose runner file could not be used: absent,
  // unreadable, not whole records, or holding another horse's records. The
  // runner file named with why (nothing is built from it, and the horse's
  // extended-structure file stays as it was).
  std::unordered_map<std::string, std::string> unreadHorseFiles;
  // The entry of each horse whose runner file was used and holds a record,
  // in list order.
  std::vector<HorseEntry> entries;
};

// The build of the week's extended-structure records, in two parts: the
// build's pass over the horses (Build) reads each horse's runner file once
// and keeps its records; Assemble makes a horse's extended-structure
// records from them when they are wanted, so that the records of every
// horse are never held at once.
class ExtendedStructureBuild {
 public:
  // The build from `tables`, which outlive it, each horse's foal order
  // found in `damFoals` (none: no foal listed). Progress goes to
  // "ProgressBar3" (0 to 100), per horse-master record.
  ExtendedStructureBuild(BuildTables& tables, const DamFoalIndex* damFoals, Reporter& reporter);
  ~ExtendedStructureBuild();
  ExtendedStructureBuild(const ExtendedStructureBuild&) = delete;
  ExtendedStructureBuild& operator=(const ExtendedStructureBuild&) = delete;

  // The pass over `weekHorseList` (this week's pedigree numbers in the
  // order of KETTONUMTHISWEEKN.dat) under the application folder `folder`:
  // each horse's runner file is read once, as the input of that horse
  // alone, and its records kept. `built`, when given, is called for each
  // horse built, in turn, and says why the horse then failed ("" when it
  // did not). Progress goes to "ProgressBar3" (0 to 100), per horse. A horse
  // that fails is reported in the summary and the pass goes on with the
  // next.
  BuildSummary Build(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                     Reporter& reporter, const std::function<std::string(const std::string&)>& built = {});
  // Whether the pass built `pedigreeNo`.
  bool Built(const std::string& pedigreeNo) const;
  // The extended-structure records of `pedigreeNo`, as the pass built it,
  // made in `runs` (one record each, after the drop check; none for a horse
  // not built). `runs` keeps its records' storage from one horse to the
  // next.
  void Assemble(const std::string& pedigreeNo, std::vector<Record>& runs) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The build's pass with each horse's file replaced whole by the records
// built: `folder` is the application folder, `weekHorseList` this week's
// pedigree numbers in the order of KETTONUMTHISWEEKN.dat, `tables` and
// `damFoals` what the records are built from. A horse whose file cannot be
// written fails with why.
BuildSummary BuildExtendedStructures(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                                     BuildTables& tables, const DamFoalIndex* damFoals, Reporter& reporter);

}  // namespace konshu
