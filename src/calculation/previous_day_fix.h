#pragma once
// Step ④: the week's files made to look as they did the day before the
// races. This week's entry of every horse gets the horse weight of its
// previous run (440 kg for a first run), no time difference and the jockey
// and carried weight declared before any change; the week's races get fine
// weather and good going.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/reporter.h"
#include "common/step_inputs.h"

namespace konshu {

// The inputs the whole step is built from: the horse list
// KETTONUMTHISWEEKN.dat (empty: no horse to fix), RATHISWEEKNNEW.dat (empty:
// no race to fix) and, once the results are final, HRTHISWEEKN.dat, which
// it cannot do without. Each horse's file is the input of that horse alone.
const InputTable& PreviousDayFixInputs();

// What the fix of the horses' last runner records did.
struct HorseEntryFixResult {
  bool listMissing = false;             // KETTONUMTHISWEEKN.dat could not be read
  bool listEmpty = false;               // it holds no horse, while step 2's sorted files name horses
  int64_t horsesFixed = 0;              // per-horse files whose last record was rewritten
  std::vector<std::string> badNumbers;  // list entries that are no 10-digit pedigree number
  // Per-horse files that could not be read or written, and those holding
  // another horse's records (named with whose, and left as they are).
  std::vector<std::string> failedFiles;
};

// For every horse of KETTONUMTHISWEEKN.dat, rewrites the last record of
// UMAGOTOTHISWEEKN/<pedigree no>.dat, in place (one write of that record;
// running the step again restores what a failed run left). A horse file
// that is not there, cannot be read or is not whole records is named and
// left as it is (never made).
HorseEntryFixResult FixHorseEntryRecords();

// What the fix of weather and going did.
struct WeatherFixResult {
  bool resultsFinal = false;  // the last record of RATHISWEEKNNEW.dat that is no cancellation is of data kind "7"
  int64_t racesFixed = 0;     // race records rewritten
  int64_t writeFailures = 0;  // race records that could not be written back (the file is left as it was)
  bool keyListFailed = false; // RACETHISWEEKN.dat could not be written
  // RATHISWEEKNNEW.dat, or HRTHISWEEKN.dat when the results are final, not
  // read whole (the payouts also when empty): each named with why; nothing
  // was written.
  std::vector<std::string> unreadInputs;
};

// Sets weather and both goings of RATHISWEEKNNEW.dat to "1" (read whole, or
// left as it is and named): before the
// results only records of data kind "1"; with final results every record
// whose race has a payout record in HRTHISWEEKN.dat, whose race keys are
// then listed in RACETHISWEEKN.dat. Moves ProgressBar1 per race record.
WeatherFixResult FixWeatherAndGoing(Reporter& reporter);

struct PreviousDayFixResult {
  HorseEntryFixResult horses;
  WeatherFixResult races;
  // The inputs the whole step is built from (the horse list, RATHISWEEKNNEW.dat,
  // HRTHISWEEKN.dat once the results are final) that it cannot go on with,
  // as its table says, each named with why: the step then wrote nothing.
  std::vector<std::string> unreadInputs;
  ClosingText closing;  // the extended-structure window's Text1 at the end

  // The closing text names a failure.
  bool Failed() const { return closing.Failed(); }
};

inline constexpr std::string_view kPreviousDayFixEndText = "前日固定終了";

// The whole step: ProgressBar1 reset, the horses, weather and going, and the
// closing text "前日固定終了" in Text1 (followed by a note of what was
// skipped, when anything was). The horse list and the race inputs are read
// first: when one is not read whole the step names it and writes nothing.
PreviousDayFixResult FixPreviousDay(Reporter& reporter);

}  // namespace konshu
