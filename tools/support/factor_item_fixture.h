#pragma once
// What the factor-item tests share: runs built from a base of fields, the
// table of cases, and the statistics files of the cases written into a
// temporary folder and indexed as the calculation job does.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calculation/factor_items.h"
#include "common/layout.h"
#include "common/stats.h"
#include "support/tempdir.h"

namespace konshu::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// An extended-structure record of a computed turf run with every field the
// items read (2024-06-01, racecourse 05, race 11, track 11, 1600 m, good
// going, 12:45, horse 2020100001 of sire 1110000001), changed by `over`.
Record TurfRun(const Fields& over = {});

struct ItemCase {
  const char* what;
  std::vector<Fields> runs;  // oldest first; the last one is categorised
  std::string code;
};

// A statistics record of `layout`: blanks, a key and some fields.
std::string StatsRecord(const Layout& layout, const Fields& fields);

// Statistics files of OPTION1N, each a file name ("STALLION.dat") and its
// records back to back, written into a temporary folder. The context holds
// an index of each of the five files the items read that was written, and
// nothing for the others. Throws std::runtime_error when a file cannot be
// written.
class StatsFolder {
 public:
  using Files = std::vector<std::pair<std::string, std::vector<std::string>>>;
  explicit StatsFolder(const Files& files);
  const FactorItemContext& Context() const { return context_; }

 private:
  TempDir dir_;
  std::vector<std::unique_ptr<StatsIndex>> indexes_;
  FactorItemContext context_;
};

// The code of `item` for the last of `runs`, each run made by `makeRun`.
std::string LastRunCode(int item, const FactorItemContext& context, const std::vector<Fields>& runs,
                        Record (*makeRun)(const Fields&));

}  // namespace konshu::testing
