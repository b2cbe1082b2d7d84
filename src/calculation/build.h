#pragma once
// Building the extended-structure files: for every horse of the week, one
// ExtendedStructureRecord per record of its runner file
// UMAGOTOTHISWEEKN\<p>.dat, with the run's race (RATHISWEEKNNEW.dat), horse
// master (UMTHISWEEKNNEW.dat) and jockey (KSTHISWEEKN.dat, then the shipped
// OPTION1N\KS20190101NEW.dat) copied in; the calculation area is left not set.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/reporter.h"

namespace konshu {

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
  // The inputs the whole build is made from (UMTHISWEEKNNEW.dat, the two
  // jockey masters, RATHISWEEKNNEW.dat, the dam-foal file) that were not read
  // whole, each named with why: nothing was built.
  std::vector<std::string> unreadInputs;
};

// The records built for each horse (by pedigree number), handed to the
// factor calculation so that each horse's file is written once, whole.
using BuiltFiles = std::unordered_map<std::string, std::string>;

// `folder` is the application folder; `weekHorseList` this week's pedigree
// numbers in the order of KETTONUMTHISWEEKN.dat. Each horse's file is
// replaced whole by the records built; with `built`, the records go there
// instead and only a horse that failed has its file replaced (by an empty
// one, or left as it was when its runner file could not be used). Progress
// goes to "ProgressBar3" (0 to 100). A horse that fails is reported in the
// summary and the build goes on with the next.
BuildSummary BuildExtendedStructures(const std::filesystem::path& folder, const std::vector<std::string>& weekHorseList,
                                     Reporter& reporter, BuiltFiles* built = nullptr);

}  // namespace konshu
