#pragma once
// A small factor-weight set written as the shipped files, for the tests of
// the readers and viewers.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/factorweights.h"

namespace konshu::testing {

// One category as its files hold it: the code (written in double quotes)
// and the count and weight texts (written bare).
struct FixtureCategory {
  std::string code;
  std::string count = "1";
  std::string agari = "0";
  std::string pace = "0";
  std::string soha = "0";
};

struct FactorWeightFixture {
  Surface surface = Surface::Turf;
  // Items 1..30 (index 0 unused).
  std::array<std::vector<FixtureCategory>, kFactorWeightItems + 1> items{};
  // When set, written as the totals file in place of the item sizes.
  std::vector<std::string> totals;

  // Writes the surface's files into `app`/OPTION1N, one line per item (the
  // jump set: its whole-run file only, from the soha texts).
  void Write(const std::filesystem::path& app) const;
};

}  // namespace konshu::testing
