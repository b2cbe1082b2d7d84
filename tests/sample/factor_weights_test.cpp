// The sample's factor-weight files read back with the program's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/exrecord.h"
#include "common/factorweights.h"
#include "common/recordfile.h"
#include "sample/factor_weights.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

struct SurfaceCase {
  Surface surface;
  const char* stem;
};

// Each stem names a surface's weight files and is the key SampleCategoryCodes takes for that
// surface's category lists.
const SurfaceCase kSurfaces[] = {{Surface::Turf, "Siba"}, {Surface::Dirt, "Dirt"}, {Surface::Jumps, "Shog"}};

TEST(SampleFactorWeights, EverySetLoadsWithItsCodesPaddedToTheFieldWidth) {
  testing::TempDir app;
  // The files go into OPTION1N, while the loader is given the application folder and finds
  // OPTION1N under it. The second argument is the seed, as in the same-seed test below.
  sample::WriteSampleFactorWeights(app.path() / "OPTION1N", 7);
  for (const auto& s : kSurfaces) {
    SCOPED_TRACE(s.stem);
    std::vector<FactorWeightError> errors;
    auto set = LoadFactorWeightSet(s.surface, app.path(), errors);
    // Only the first error's text is shown, and only when the set fails to load.
    ASSERT_TRUE(set.has_value()) << (errors.empty() ? "" : errors.front().Text());
    EXPECT_TRUE(errors.empty());
    for (int k = 1; k <= kFactorItemCount; ++k) {
      SCOPED_TRACE(k);
      const auto codes = sample::SampleCategoryCodes(s.stem, k);
      // Each item must have as many categories as the sample lists, between 1 and
      // kMaxCategoriesPerItem.
      ASSERT_EQ(set->Total(k), static_cast<int>(codes.size()));
      ASSERT_GT(set->Total(k), 0);
      ASSERT_LE(set->Total(k), kMaxCategoriesPerItem);
      std::set<std::string> seen;
      for (int j = 1; j <= set->Total(k); ++j) {
        const std::string code(set->Code(k, j));
        // Matched whole against the fixed-width field F(k): the stored code is
        // the listed code, blank-padded to exactly the field's width.
        EXPECT_EQ(static_cast<int>(code.size()), FactorCodeWidth(k)) << '"' << code << '"';
        std::string expected = codes[static_cast<size_t>(j - 1)];
        expected.resize(static_cast<size_t>(FactorCodeWidth(k)), ' ');
        EXPECT_EQ(code, expected);
        // A repeated code would leave its later category unreachable.
        EXPECT_TRUE(seen.insert(code).second) << "repeated code \"" << code << '"';
        EXPECT_GE(set->Count(k, j), 0);
        // Jump sets carry one weight per category: Agari and Pace repeat Soha.
        if (s.surface == Surface::Jumps) {
          EXPECT_EQ(set->Agari(k, j), set->Soha(k, j));
          EXPECT_EQ(set->Pace(k, j), set->Soha(k, j));
        }
      }
    }
  }
}

TEST(SampleFactorWeights, WeightsGiveRealisticSpeedsAndShowTheFilter) {
  testing::TempDir app;
  sample::WriteSampleFactorWeights(app.path() / "OPTION1N", 7);
  // Whole-run base speeds of item 1 by surface, and the course item's
  // largest delta.
  const struct {
    Surface surface;
    float baseLow, baseHigh;
  } expected[] = {{Surface::Turf, 54, 57}, {Surface::Dirt, 52.5f, 55.5f}, {Surface::Jumps, 48.5f, 51.5f}};
  for (const auto& e : expected) {
    std::vector<FactorWeightError> errors;
    auto set = LoadFactorWeightSet(e.surface, app.path(), errors);
    ASSERT_TRUE(set.has_value());
    for (int j = 1; j <= set->Total(1); ++j) {
      EXPECT_GE(set->Soha(1, j), e.baseLow);
      EXPECT_LE(set->Soha(1, j), e.baseHigh);
    }
    // Counts the item 2 and later weights above 20 in size. There must be at least one and fewer
    // than 60. Every other weight must stay within 6.5 for item 2 and 3.5 for later items.
    int above20 = 0;
    for (int k = 2; k <= kFactorItemCount; ++k) {
      for (int j = 1; j <= set->Total(k); ++j) {
        float w = set->Soha(k, j);
        if (std::fabs(w) > 20) {
          ++above20;
        } else {
          EXPECT_LE(std::fabs(w), k == 2 ? 6.5f : 3.5f) << "item " << k << " code " << set->Code(k, j);
        }
      }
    }
    EXPECT_GT(above20, 0);
    EXPECT_LT(above20, 60);
  }
}

// Codes whose presence depends on the surface's tracks (turf 10-22, dirt
// 23-29, jumps 51-59): a listed code the rule cannot give there, or a
// missing one it can, shows here.
TEST(SampleFactorWeights, CategoryListsFollowTheSurfaceTracks) {
  const struct {
    const char* stem;
    int item;
    const char* code;
    bool listed;
  } cases[] = {
      {"Siba", 21, "D117", true},  {"Shog", 21, "D117", false},  // jump races rename it D116
      {"Shog", 21, "D116", true},  {"Shog", 21, "S26", false},   {"Shog", 21, "G115", true},
      {"Siba", 23, "21", true},    {"Dirt", 23, "39", true},     {"Shog", 23, "19", true},
      {"Shog", 23, "21", false},   {"Shog", 23, "39", false},    // jump races are distance class 1
      {"Siba", 24, "181", true},   {"Siba", 24, "14", false},    {"Dirt", 24, "051", true},
      {"Dirt", 24, "14", true},    {"Shog", 24, "14", true},     {"Shog", 24, "151", false},
      {"Siba", 28, "18", true},    {"Shog", 28, "14", true},     {"Shog", 28, "15", false},
      {"Siba", 26, "0057", true},  {"Siba", 26, "0058", false},  {"Siba", 26, "0099", true},
      {"Siba", 30, "06", true},    {"Siba", 30, "5", true},      {"Siba", 30, "4", false},
      {"Siba", 30, "51", false},
  };
  for (const auto& c : cases) {
    const auto codes = sample::SampleCategoryCodes(c.stem, c.item);
    // Codes are compared exactly as listed, unpadded, so "5" and "06" are distinct entries of item
    // 30.
    const bool listed = std::find(codes.begin(), codes.end(), c.code) != codes.end();
    EXPECT_EQ(listed, c.listed) << c.stem << " item " << c.item << " code \"" << c.code << '"';
  }
}

TEST(SampleFactorWeights, SameSeedSameBytes) {
  testing::TempDir a, b;
  // Both runs write straight into the temp folders with seed 11, so each file of a must match the
  // same name in b.
  sample::WriteSampleFactorWeights(a.path(), 11);
  sample::WriteSampleFactorWeights(b.path(), 11);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(a.path())) {
    ++files;
    EXPECT_EQ(ReadFileBytes(entry.path()), ReadFileBytes(b.path() / entry.path().filename()))
        << entry.path().filename();
  }
  // The folder must hold exactly 16 files, so an extra or lost file also fails.
  EXPECT_EQ(files, 16);
}

}  // namespace
}  // namespace konshu
