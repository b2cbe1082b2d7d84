#pragma once
// Building the extended-structure files: for every horse of the week, one
// ExtendedStructureRecord per record of its runner file
// UMAGOTOTHISWEEKN\<p>.dat, with the run's race (RATHISWEEKNNEW.dat), horse
// master (UMTHISWEEKNNEW.dat) and jockey (KSTHISWEEKN.dat, then the shipped
// OPTION1N\KS20190101NEW.dat) copied in; the calculation area is left not set.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/reporter.h"

namespace konshu {

// The inputs the whole build is made from, each read whole and checked
// once by the step that builds (its table of inputs): all each file holds.
struct BuildInputs {
  std::string_view horseMasters;          // UMTHISWEEKNNEW.dat
  std::string_view jockeyMasters;         // KSTHISWEEKN.dat
  std::string_view shippedJockeyMasters;  // OPTION1N/KS20190101NEW.dat
  std::string_view races;                 // RATHISWEEKNNEW.dat
  std::string_view damFoals;              // OPTION1N/HNSKOPTION1N.dat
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

// The records built for each horse (by pedigree number), handed to the
// factor calculation so that each horse's file is written once, whole.
using BuiltFiles = std::unordered_map<std::string, std::string>;

// `folder` is the application folder; `weekHorseList` this week's pedigree
// numbers in the order of KETTONUMTHISWEEKN.dat; `inputs` the tables the
// records are built from. Each horse's runner file is read once, as the
// input of that horse alone. Each horse's file is replaced whole by the
// records built; with `built`, the records go there instead and the build
// writes no file. Progress goes to "ProgressBar3" (0 to 100). A horse that
// fails is reported in the summary and the build goes on with the next.
BuildSummary BuildExtendedStructures(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                                     const BuildInputs& inputs, Reporter& reporter, BuiltFiles* built = nullptr);

}  // namespace konshu
