#pragma once
// The sample week on disk: an application folder ready to run and two replay
// roots, "Friday" (before the races) and "Monday" (after the results).
//
//   <out>/app/JRACODE/CodeTable.csv      the program's code table
//   <out>/app/OPTION1N/...               statistics files, shipped jockey
//                                        master and factor weights
//   <out>/replay-friday/TOKURACETCVNRCVN/  past results (kind 7), special
//                                        registrations (1), entries (2),
//                                        horse and jockey masters
//   <out>/replay-friday/TOKURACETCOVRCOV/  odds O1, O2, O4, O5, O6 of each race
//   <out>/replay-friday/0B30/<race id>   one race's odds
//   <out>/replay-monday/...              the same, plus this week's results
//                                        (kind 7) and payouts, final odds,
//                                        and 0B12/<yyyymmdd> per race day
//   <out>/replay-sunday/...              Sunday morning: Friday's data sets,
//                                        later real-time odds, Saturday's 0B12
//                                        as Monday has it, Sunday's with race
//                                        cards and the cancelled race
// The odds data set holds an earlier announcement of a few races in an
// earlier file; the cancelled race's real-time odds are asterisks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/world.h"

namespace konshu::sample {

struct SampleOptions {
  std::filesystem::path out;
  uint64_t seed = 20261212;
  int saturday = 0;   // days since 1970-01-01; 0: the default Saturday
  int weeksBack = 26;
  int scale = 1;
  // The code table to copy; empty: the repository's data/CodeTable.csv.
  std::filesystem::path codeTable;
};

// The Saturday used when none is given: 2026-12-12.
int DefaultSaturday();

// The world the options describe.
World SampleWorld(const SampleOptions& options);

// Writes the sample week. False with a message in `error` on failure.
bool WriteSampleWeek(const SampleOptions& options, std::string* error);

// Every file of a replay root, its name relative to the root
// ("TOKURACETCVNRCVN/0001_...", "0B30/<race id>", "0B12/<yyyymmdd>"), in
// the order a data set serves them.
struct ReplayFile {
  std::string name;
  std::string bytes;
};
std::vector<ReplayFile> ReplayRootFiles(const World& world, bool monday);
// The same for the Sunday-morning root.
std::vector<ReplayFile> SundayRootFiles(const World& world);

}  // namespace konshu::sample
