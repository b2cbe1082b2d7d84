/*
 * Tests ComputePredictedSpeeds, which picks one category per item by the run's category indices,
 * sums that category's weights into three predicted speeds (values 3 to 5) and writes each
 * prediction as a seven-digit text. It also derives the errors and a ratio from the measured
 * speeds 0 to 2, and copies the starter counts of five items into texts 6 to 10. Each test builds
 * weights with SmallSet and Weights and a run with RunWithIndices, then computes and reads the run
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "calculation/predicted.h"
#include "common/exrecord.h"

namespace konshu {
namespace {

// A set with three categories per item, every count 5 and every weight 0.
FactorWeightSet SmallSet() {
  FactorWeightSet set;
  for (size_t k = 1; k <= kFactorWeightItems; ++k) {
    set.total[k] = 3;
    // Slot 0 of each array holds a blank and zeros; the tests place weights in categories 1 to 3
    // only.
    set.code[k] = {"", "c1", "c2", "c3"};
    set.count[k] = {0, 5, 5, 5};
    set.agari[k] = {0, 0, 0, 0};
    set.pace[k] = {0, 0, 0, 0};
    set.soha[k] = {0, 0, 0, 0};
  }
  return set;
}

// Sets all three weights of one category at once; nothing checks the bounds, so k must be 1 to
// kFactorWeightItems and j 0 to 3.
void Weights(FactorWeightSet& set, int k, int j, float a, float p, float s) {
  set.agari[static_cast<size_t>(k)][static_cast<size_t>(j)] = a;
  set.pace[static_cast<size_t>(k)][static_cast<size_t>(j)] = p;
  set.soha[static_cast<size_t>(k)][static_cast<size_t>(j)] = s;
}

// A run whose 30 indices are all `index`.
Record RunWithIndices(int index) {
  Record run = NewExtendedStructureRecord();
  for (int k = 1; k <= kFactorItemCount; ++k) SetCategoryIndex(run, k, index);
  return run;
}

// Values 3, 4 and 5 hold the agari, pace and soha predictions, in that order.
void ExpectPredicted(const Record& run, float a, float p, float s) {
  EXPECT_EQ(GetSpeedValue(run, 3), a);
  EXPECT_EQ(GetSpeedValue(run, 4), p);
  EXPECT_EQ(GetSpeedValue(run, 5), s);
}

TEST(PredictedSpeeds, AllIndicesZeroGiveItemOnesFirstCategory) {
  FactorWeightSet set = SmallSet();
  Weights(set, 1, 1, 57.5f, 58.25f, 56.75f);
  for (int k = 2; k <= 30; ++k) Weights(set, k, 1, 1.0f, 1.0f, 1.0f);  // not reached through category 0
  Record run = RunWithIndices(0);
  ComputePredictedSpeeds(run, set);
  ExpectPredicted(run, 57.5f, 58.25f, 56.75f);
  // Texts hold the value times 100000 in seven digits: 57.5 becomes 5750000.
  EXPECT_EQ(GetSpeedText(run, 3), "5750000");
  EXPECT_EQ(GetSpeedText(run, 4), "5825000");
  EXPECT_EQ(GetSpeedText(run, 5), "5675000");
  EXPECT_EQ(GetWeight(run, WeightKind::Soha, 1), 56.75f);
  // Item 2 with index 0 records a weight of zero.
  EXPECT_EQ(GetWeight(run, WeightKind::Soha, 2), 0.0f);
}

TEST(PredictedSpeeds, ItemOneCategoryWithoutStartersTakesCategoryOne) {
  struct Case {
    int index;
    float expectedSoha;
  };
  // Indices 1 and 2 both give 56, since category 2 has no starters and falls back to category 1;
  // index 3 gives its own 54.
  for (const Case& c : {Case{1, 56.0f}, Case{2, 56.0f}, Case{3, 54.0f}}) {
    FactorWeightSet set = SmallSet();
    Weights(set, 1, 1, 57.0f, 58.0f, 56.0f);
    Weights(set, 1, 2, 70.0f, 70.0f, 70.0f);
    set.count[1][2] = 0;  // no starters: the weights of category 1 stand in
    Weights(set, 1, 3, 55.0f, 56.0f, 54.0f);
    Record run = RunWithIndices(0);
    SetCategoryIndex(run, 1, c.index);
    ComputePredictedSpeeds(run, set);
    EXPECT_EQ(GetSpeedValue(run, 5), c.expectedSoha) << "category " << c.index;
    EXPECT_EQ(GetWeight(run, WeightKind::Soha, 1), c.expectedSoha) << "category " << c.index;
  }
}

TEST(PredictedSpeeds, WeightsBeyondTwentyAreRecordedButLeftOutExceptItemOne) {
  struct Case {
    int item;
    float weight;
    bool added;
  };
  // The limit is inclusive: 20 and -20 are added, 20.5 and -20.5 are not.
  const Case cases[] = {
      {2, 20.0f, true}, {2, -20.0f, true}, {2, 20.5f, false}, {2, -20.5f, false},
      {30, 20.5f, false}, {17, 0.25f, true},
  };
  for (const Case& c : cases) {
    FactorWeightSet set = SmallSet();
    Weights(set, 1, 1, 50.0f, 50.0f, 50.0f);
    Weights(set, c.item, 1, c.weight, c.weight, c.weight);
    Record run = RunWithIndices(0);
    SetCategoryIndex(run, c.item, 1);
    ComputePredictedSpeeds(run, set);
    // Left-out weights still appear in GetWeight, checked below.
    const float expected = c.added ? 50.0f + c.weight : 50.0f;
    ExpectPredicted(run, expected, expected, expected);
    for (WeightKind w : {WeightKind::Agari, WeightKind::Pace, WeightKind::Soha}) {
      EXPECT_EQ(GetWeight(run, w, c.item), c.weight) << "item " << c.item;
    }
  }
  // Item 1 holds the base speeds: added whatever their size.
  FactorWeightSet set = SmallSet();
  // A negative base such as -30 still becomes the pace prediction.
  Weights(set, 1, 1, 25.0f, -30.0f, 57.0f);
  Record run = RunWithIndices(0);
  ComputePredictedSpeeds(run, set);
  ExpectPredicted(run, 25.0f, -30.0f, 57.0f);
}

TEST(PredictedSpeeds, SumsAreSingleInItemOrder) {
  // 2^24 + 1 + 1 stays 2^24 when each addition is rounded to single.
  FactorWeightSet set = SmallSet();
  Weights(set, 1, 1, 16777216.0f, 16777216.0f, 16777216.0f);
  Weights(set, 2, 1, 1.0f, 1.0f, 1.0f);
  Weights(set, 3, 1, 1.0f, 1.0f, 1.0f);
  // Index 1 selects category 1 of every item; only items 1 to 3 carry nonzero weights.
  Record run = RunWithIndices(1);
  ComputePredictedSpeeds(run, set);
  EXPECT_EQ(GetSpeedValue(run, 5), 16777216.0f);
}

TEST(PredictedSpeeds, SpeedValuesOfAComputedRun) {
  FactorWeightSet set = SmallSet();
  Weights(set, 1, 1, 58.0f, 62.0f, 59.5f);
  Record run = RunWithIndices(0);
  SetSpeedText(run, 0, "6260869");
  SetSpeedText(run, 1, "6000000");
  SetSpeedText(run, 2, "6000000");
  ComputePredictedSpeeds(run, set);
  // Measured texts are read back divided by 100000: "6260869" is 62.60869.
  EXPECT_FLOAT_EQ(GetSpeedValue(run, 0), 62.60869f);
  EXPECT_EQ(GetSpeedValue(run, 1), 60.0f);
  EXPECT_EQ(GetSpeedValue(run, 2), 60.0f);
  ExpectPredicted(run, 58.0f, 62.0f, 59.5f);
  EXPECT_EQ(GetSpeedValue(run, 6), 59.5f);
  // Values 7 and 11 are both measured 2 minus the soha prediction: 60 - 59.5.
  EXPECT_EQ(GetSpeedValue(run, 7), 0.5f);
  EXPECT_EQ(GetSpeedValue(run, 8), 0.0f);
  // Measured 0 minus the agari prediction: 62.60869 - 58.
  EXPECT_FLOAT_EQ(GetSpeedValue(run, 9), 4.60869f);
  // Measured 1 minus the pace prediction: 60 - 62.
  EXPECT_EQ(GetSpeedValue(run, 10), -2.0f);
  EXPECT_EQ(GetSpeedValue(run, 11), 0.5f);
  EXPECT_EQ(GetSpeedValue(run, 7), GetSpeedValue(run, 11));
  EXPECT_EQ(GetSpeedValue(run, 12), 50.0f);  // (60 - 58) x 100 / (62 - 58)
  for (int s = 13; s < kSpeedValueCount; ++s) EXPECT_EQ(GetSpeedValue(run, s), 0.0f);
}

TEST(PredictedSpeeds, UncomputedRunHasNegatedPredictionsAsErrors) {
  FactorWeightSet set = SmallSet();
  Weights(set, 1, 1, 58.0f, 62.0f, 59.5f);
  Record run = RunWithIndices(0);  // speed texts 0 to 2 are zero bytes
  ComputePredictedSpeeds(run, set);
  for (int s = 0; s <= 2; ++s) EXPECT_EQ(GetSpeedValue(run, s), 0.0f);
  // With zero measured speeds, each error is the negated prediction.
  EXPECT_EQ(GetSpeedValue(run, 9), -58.0f);
  EXPECT_EQ(GetSpeedValue(run, 10), -62.0f);
  EXPECT_EQ(GetSpeedValue(run, 11), -59.5f);
  EXPECT_EQ(GetSpeedValue(run, 7), -59.5f);
  EXPECT_EQ(GetSpeedValue(run, 12), -1450.0f);  // (0 - 58) x 100 / 4
}

TEST(PredictedSpeeds, EqualLastThreeFurlongAndPacePredictionsGiveNoRatio) {
  FactorWeightSet set = SmallSet();
  // Equal agari and pace predictions make the ratio's divisor 60 - 60 = 0, and the ratio is
  // written as 0.
  Weights(set, 1, 1, 60.0f, 60.0f, 59.0f);
  Record run = RunWithIndices(0);
  SetSpeedText(run, 2, "6100000");
  ComputePredictedSpeeds(run, set);
  EXPECT_EQ(GetSpeedValue(run, 12), 0.0f);
}

TEST(PredictedSpeeds, SpeedTextsTruncateAndKeepSevenDigits) {
  struct Case {
    float sum;
    const char* text;
  };
  // Digits past the fifth decimal are cut, not rounded: 57.123456 gives 5712345. Only the last
  // seven digits are kept: 123.4 loses its leading 1. Short values are zero-padded: 5.5 gives
  // 0550000.
  for (const Case& c : {Case{57.123456f, "5712345"}, Case{5.5f, "0550000"}, Case{123.4f, "2340000"},
                        Case{0.0f, "0000000"}, Case{20.0f, "2000000"}}) {
    EXPECT_EQ(PredictedSpeedText(c.sum), c.text) << c.sum;
  }
  // Through the calculation: a base speed of 5.5 km/h.
  FactorWeightSet set = SmallSet();
  Weights(set, 1, 1, 5.5f, 123.4f, 57.123456f);
  Record run = RunWithIndices(0);
  ComputePredictedSpeeds(run, set);
  EXPECT_EQ(GetSpeedText(run, 3), "0550000");
  EXPECT_EQ(GetSpeedText(run, 4), "2340000");
  EXPECT_EQ(GetSpeedText(run, 5), "5712345");
}

TEST(PredictedSpeeds, StarterCountsOfFiveItemsGoToSpeedTextsSixToTen) {
  FactorWeightSet set = SmallSet();
  const int items[] = {6, 18, 19, 20, 21};
  const int counts[] = {123, 0, 4567, 9999999, 1};
  const char* texts[] = {"0000123", "0000000", "0004567", "9999999", "0000001"};
  // Counts go into category 2, which index 2 selects; 9999999 fills all seven digits, and 0 still
  // writes seven zeros.
  for (int i = 0; i < 5; ++i) set.count[static_cast<size_t>(items[i])][2] = counts[i];
  Record run = RunWithIndices(2);
  ComputePredictedSpeeds(run, set);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetSpeedText(run, 6 + i), texts[i]) << "item " << items[i];
  // Text 11 is not written and stays seven zero bytes.
  EXPECT_EQ(GetSpeedText(run, 11), std::string(7, '\0'));
}

}  // namespace
}  // namespace konshu
