#pragma once
// Monday-shaped replay roots of the weekends before the sample week, from the
// same world: <out>/replay-archive-<Saturday yyyymmdd>/. In each, that
// weekend's JRA races are the week (entries of kind 2 two days and one day
// before, results of kind 7 and payouts on the race days, masters of its
// horses and jockeys) and every race before that Saturday is a past result.
// No odds and no real-time data.
#include <string>
#include <vector>

#include "sample/sample_week.h"

namespace konshu::sample {

struct ArchiveRoot {
  std::string name;  // "replay-archive-<yyyymmdd>"
  int saturday = 0;
  std::vector<ReplayFile> files;
};

// The roots of the `weeks` weekends before the world's week, newest first.
std::vector<ArchiveRoot> ArchiveWeekRoots(const World& world, int weeks);

// Writes them under options.out (the world of `options`). False with a
// message in `error` when `weeks` is not 0 to options.weeksBack or a file
// cannot be written.
bool WriteArchiveWeeks(const SampleOptions& options, int weeks, std::string* error);

}  // namespace konshu::sample
