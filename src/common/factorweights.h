#pragma once
// The shipped factor-weight files of one surface and the set read from them.
//
// Files under the application folder, surface stem Siba (turf), Dirt (dirt)
// or Shog (jumps):
//   OPTION1N\QA1<stem>TotalData201901N2025.dat       30 totals, Total(1..30)
//   OPTION1N\<stem>ItemCategory201901N2025.dat       category codes (text)
//   OPTION1N\<stem>ItemCategoryCount201901N2025.dat  starters per category
//   OPTION1N\QA1<stem>AgariWeightData201901N2025.dat last-3F weights, km/h
//   OPTION1N\QA1<stem>PaceWeightData201901N2025.dat  pace weights, km/h
//   OPTION1N\QA1<stem>SohaWeightData201901N2025.dat  whole-run weights, km/h
// The jump set has no last-3F or pace file: its whole-run file gives all three
// weights. Every per-category file holds, item after item, Total(k) values in
// category order. Values end at a comma or a line end; a quoted value keeps
// every byte inside its quotes. File names are found without regard to case.
//
// The set is returned exactly as stored: category 0 and categories above
// Total(k) read as empty code, count 0 and weights 0. Whoever wants other
// values there (the predicted-speed pass does for item 1) changes a copy.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"

namespace konshu {

enum class Surface { Turf, Dirt, Jumps };

// "Siba", "Dirt", "Shog".
std::string_view SurfaceStem(Surface surface);

inline constexpr int kFactorWeightItems = 30;
inline constexpr int kMaxCategoriesPerItem = 6000;

enum class FactorWeightFile { TotalData, ItemCategory, ItemCategoryCount, AgariWeightData, PaceWeightData, SohaWeightData };

// The name of one file of a surface, relative to the application folder
// ("OPTION1N\QA1SibaTotalData201901N2025.dat"). The jump set's last-3F and
// pace weights name its whole-run file.
std::string FactorWeightFileName(Surface surface, FactorWeightFile file);

struct FactorWeightSet {
  Surface surface = Surface::Turf;
  // Per item k = 1..30 (index 0 unused): Total(k) and, at index j = 1..Total(k),
  // the category's code, starter count and weights; index 0 holds the empty
  // category (empty code, 0).
  std::array<int, kFactorWeightItems + 1> total{};
  std::array<std::vector<std::string>, kFactorWeightItems + 1> code{};
  std::array<std::vector<int32_t>, kFactorWeightItems + 1> count{};
  std::array<std::vector<float>, kFactorWeightItems + 1> agari{};
  std::array<std::vector<float>, kFactorWeightItems + 1> pace{};
  std::array<std::vector<float>, kFactorWeightItems + 1> soha{};

  // Safe accessors: an item outside 1..30 or a category outside 0..Total(k)
  // gives 0 (or an empty code).
  int Total(int k) const;
  std::string_view Code(int k, int j) const;
  int32_t Count(int k, int j) const;
  float Agari(int k, int j) const;
  float Pace(int k, int j) const;
  float Soha(int k, int j) const;
};

// One fault found while reading a set: the file (as named above) and what is
// wrong with it. Text() is the line to show the user.
struct FactorWeightError {
  std::string file;
  std::string problem;
  std::string Text() const { return file + ": " + problem; }
};

// Reads one surface's set under the application folder `folder`. Returns
// nullopt, with at least one entry added to `errors`, when a file is missing,
// holds fewer values than the totals require, has a total above 6000 (or
// below 0) or a number field that is not a number; the surface's set must not
// be used then. Surplus values are not read.
std::optional<FactorWeightSet> LoadFactorWeightSet(Surface surface, const std::filesystem::path& folder,
                                                   std::vector<FactorWeightError>& errors);
// The same from the files as a job already read them: `text` gives, for a
// file's name as FactorWeightFileName gives it, what reading it gave and,
// when it was read whole, all it holds in `bytes`.
using FactorWeightTexts = std::function<ReadResult(const std::string& name, std::string& bytes)>;
std::optional<FactorWeightSet> LoadFactorWeightSet(Surface surface, const FactorWeightTexts& text,
                                                   std::vector<FactorWeightError>& errors);
// The files as they stand under `folder`, each read whole when asked for;
// one holding a NUL byte (which no CP932 text holds) is not read whole.
FactorWeightTexts FolderFactorWeightTexts(const std::filesystem::path& folder);

// What a set read whole holds that the calculation cannot compute with,
// though a viewer shows it: a starter count below 0 (no count of starters)
// and a weight of item 1 (a base speed, summed whatever its size) too large
// for a predicted speed's text. Each fault names its file and value.
std::vector<FactorWeightError> CalculationFaults(const FactorWeightSet& set);

}  // namespace konshu
