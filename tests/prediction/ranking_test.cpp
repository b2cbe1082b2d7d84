// The ranking routines and the per-horse texts made from an index.
#include "prediction/ranking.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/exrecord.h"
#include "common/horserecord.h"
#include "prediction/speed_index.h"

namespace konshu {
namespace {

// Takes the lists by value, sorts positions lo to hi of the copy and returns its labels.
std::vector<std::string> Sorted(std::vector<float> keys, std::vector<std::string> labels, int lo, int hi) {
  QuickSortDown(keys, labels, lo, hi);
  return labels;
}

// Keys and labels at positions 1..n (entry 0 unused).
std::vector<std::string> SortFromOne(const std::vector<float>& keys, const std::vector<std::string>& labels) {
  std::vector<float> k = {0.0f};
  k.insert(k.end(), keys.begin(), keys.end());
  std::vector<std::string> l = {""};
  l.insert(l.end(), labels.begin(), labels.end());
  std::vector<std::string> out = Sorted(k, l, 1, static_cast<int>(keys.size()));
  out.erase(out.begin());
  return out;
}

// Equal keys end in the order the partitions leave them: eight equal keys give 06 05 08 07 02 01
// 04 03, not the input order.
TEST(QuickSortDown, TieOrderIsThePartitionsNotTheInputs) {
  struct Case {
    std::vector<float> keys;
    std::vector<std::string> labels;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> eight = {"01", "02", "03", "04", "05", "06", "07", "08"};
  const std::vector<Case> cases = {
      {std::vector<float>(8, 60.0f), eight, {"06", "05", "08", "07", "02", "01", "04", "03"}},
      {std::vector<float>(5, 60.0f), {"01", "02", "03", "04", "05"}, {"04", "05", "03", "01", "02"}},
      {std::vector<float>(4, 60.0f), {"01", "02", "03", "04"}, {"03", "04", "01", "02"}},
      {{5, 5, 5}, {"01", "02", "03"}, {"03", "02", "01"}},
      {{3, 9, 9, 1}, {"a", "b", "c", "d"}, {"c", "b", "a", "d"}},
      {{0, 61.2f, 0, 58.1f, 0}, {"01", "02", "03", "04", "05"}, {"02", "04", "05", "01", "03"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortFromOne(c.keys, c.labels), c.expected) << c.labels.front();
}

// Keys end descending and each label moves with its key; the two 61.25 keys fill positions 1 and
// 2.
TEST(QuickSortDown, KeysEndDescendingAndLabelsStayWithTheirKeys) {
  std::vector<float> keys = {0, 57.5f, 61.25f, 59.0f, 61.25f, 55.0f, 60.0f};
  std::vector<std::string> labels = {"", "01", "02", "03", "04", "05", "06"};
  QuickSortDown(keys, labels, 1, 6);
  EXPECT_EQ(keys, (std::vector<float>{0, 61.25f, 61.25f, 60.0f, 59.0f, 57.5f, 55.0f}));
  EXPECT_EQ(labels[3], "06");
  EXPECT_EQ(labels[4], "03");
  EXPECT_EQ(labels[5], "01");
  EXPECT_EQ(labels[6], "05");
}

TEST(QuickSortDown, OneElementOrAnEmptyRangeChangesNothing) {
  EXPECT_EQ(Sorted({0, 5}, {"", "a"}, 1, 1), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(Sorted({0}, {""}, 1, 0), (std::vector<std::string>{""}));
  // A range running past the lists' ends (hi 5 with three entries) leaves both lists unchanged.
  EXPECT_EQ(Sorted({0, 1, 2}, {"", "a", "b"}, 1, 5), (std::vector<std::string>{"", "a", "b"}));  // beyond the lists
}

// The labels are three two-digit horse numbers that index the index table; the largest index comes
// first.
TEST(OrderTrioByTotal, LargestIndexFirstAndEqualIndexesKeepTheLabelsOrder) {
  std::vector<float> index(19, 0.0f);
  // 03 and 11 tie at 60.5 and stay in label order behind 07.
  index[3] = 60.5f, index[7] = 61.0f, index[11] = 60.5f;
  EXPECT_EQ(OrderTrioByTotal("030711", index), (std::array<std::string, 3>{"07", "03", "11"}));
  index[1] = 60.0f, index[2] = 62.5f, index[3] = 61.0f;
  EXPECT_EQ(OrderTrioByTotal("010203", index), (std::array<std::string, 3>{"02", "03", "01"}));
  index[1] = 60.0f, index[2] = 60.0f, index[3] = 61.0f;
  EXPECT_EQ(OrderTrioByTotal("010203", index), (std::array<std::string, 3>{"03", "01", "02"}));
  index[4] = index[5] = index[6] = 58.0f;
  // Three equal indexes keep the label's order: 04, 05, 06.
  EXPECT_EQ(OrderTrioByTotal("040506", index), (std::array<std::string, 3>{"04", "05", "06"}));
  EXPECT_EQ(OrderTrioByTotal("0102", index), std::nullopt);    // too short
  // The table has entries 0 to 18, so horse 19 gives no order.
  EXPECT_EQ(OrderTrioByTotal("010219", index), std::nullopt);  // 19 is outside the table
}

TEST(SpeedToTimeText, EveryStageTruncatesInSinglePrecision) {
  struct Case {
    float speed;
    const char* distance;
    const char* text;
  };
  const Case cases[] = {
      {60.0f, "1600", "1.35.99"}, {60.0f, "2400", "2.24.00"}, {60.0f, "1000", "0.59.99"},
      {50.0f, "1000", "1.12.00"}, {63.5f, "1200", "1.08.03"}, {60.5f, "1600", "1.35.20"},
      {0.0f, "1600", ""},         {60.0f, "    ", ""},
  };
  // A zero speed or a blank distance gives an empty time text.
  for (const Case& c : cases) EXPECT_EQ(SpeedToTimeText(c.speed, c.distance), c.text) << c.speed << " " << c.distance;
}

TEST(RaceLevel, DeviationTimesSixteenPointSixSixSixLastTwoCharacters) {
  auto level = [](std::vector<float> totals) {
    totals.insert(totals.begin(), 0.0f);
    // The totals take a dummy entry 0, and the count given is the number of real totals.
    return RaceLevelText(RaceLevelOf(IndexStdDev(totals, static_cast<int>(totals.size()) - 1)));
  };
  // The spread is the population deviation: 60, 61.2 and 59.4 have mean 60.2 and deviation about
  // 0.748, times 16.666 is 12.47, shown as "12".
  EXPECT_EQ(level({60.0f, 61.2f, 59.4f}), "12");
  // 60 and 62 deviate by 1, and 16.666 is shown as "16".
  EXPECT_EQ(level({60.0f, 62.0f}), "16");
  EXPECT_EQ(level({61.7f}), " 0");
  EXPECT_EQ(level({61.7f, 61.7f, 61.7f}), " 0");
  // No totals and a single total both give level 0, shown as " 0".
  EXPECT_EQ(level({}), " 0");
  EXPECT_EQ(IndexStdDev({0.0f}, 0), std::nullopt);
  EXPECT_EQ(RaceLevelText(RaceLevelOf(0.7484)), "12");  // 12.47
  EXPECT_EQ(RaceLevelText(7), " 7");
  EXPECT_EQ(RaceLevelText(47), "47");
  // Only the last two characters are shown, so 116 reads "16".
  EXPECT_EQ(RaceLevelText(116), "16");
}

// A value that is no number (or one whose whole part no whole number
// holds) gives no whole part: the texts take 0, or no time at all.
TEST(RankingTexts, ValuesThatAreNoNumbersAreNeverTakenToWholeNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float v : {nan, inf, -inf, 3e38f}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(RaceLevelOf(v), 0.0f);
    EXPECT_EQ(RaceLevelText(v), " 0");
    EXPECT_EQ(IndexDisplay(v), " 0");
  }
  // Squares beyond single precision: the spread is no number.
  std::vector<float> totals = {0.0f, 3e38f, -3e38f};
  EXPECT_EQ(RaceLevelText(RaceLevelOf(IndexStdDev(totals, 2))), " 0");
  EXPECT_EQ(SpeedToTimeText(nan, "1600"), "");
  EXPECT_EQ(SpeedToTimeText(1e-38f, "1600"), "");  // a time beyond single precision
  // An infinite speed gives a time of zero, not an empty text.
  EXPECT_EQ(SpeedToTimeText(inf, "1600"), "0.00.00");
  EXPECT_EQ(EstimatedLast3FText(nan, "10"), "0.");
  EXPECT_EQ(EstimatedLast3FText(1e-38f, "10"), "0.");
}

// Counts are put in bands per kind and per flat or jumps race: kind 0 flat gives F to 5, D to 10,
// C to 20, B to 73 and A from 74; a count that is not whole or is negative has no band.
TEST(ReliabilityMark, BandEdges) {
  struct Case {
    double count;
    int kind;
    bool flat;
    const char* mark;  // nullptr: no band
  };
  const Case cases[] = {
      {73, 0, true, "B"},  {74, 0, true, "A"},   {0, 0, true, "F"},    {5, 0, true, "E"},    {6, 0, true, "D"},
      {10, 0, true, "D"},  {11, 0, true, "C"},   {20, 0, true, "C"},   {21, 0, true, "B"},   {50, 1, true, "D"},
      {51, 1, true, "C"},  {100, 1, true, "C"},  {101, 1, true, "B"},  {176, 1, true, "B"},  {177, 1, true, "A"},
      {45, 4, false, "B"}, {46, 4, false, "A"},  {87, 1, false, "A"},  {86, 1, false, "B"},  {20, 1, false, "C"},
      {75, 3, true, "B"},  {76, 3, true, "A"},   {5.5, 0, true, nullptr}, {-1, 2, true, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> mark = ReliabilityMark(c.count, c.kind, c.flat);
    if (c.mark) {
      EXPECT_EQ(mark, std::optional<std::string>(c.mark)) << c.count << " kind " << c.kind << " flat " << c.flat;
    } else {
      EXPECT_EQ(mark, std::nullopt) << c.count;
    }
  }
}

// Mark n uses kind n for jockey, trainer, sire-sire, dam-sire and breeder counts, read as
// seven-digit texts from the horse record.
TEST(MarkReliability, ReadsTheRecordsCountsAndTrackCode) {
  PredictionsState state;
  // Sets up a race of two horses, so marks 1 and 2 exist.
  StartRace(state, 2);
  const Layout& layout = HorseRaceRecordLayout();
  Record& r = state.HorseRecordBuf;
  auto counts = [&](const char* track, const char* jockey, const char* trainer, const char* breeder) {
    r = Record(layout);
    // The race counts as flat or jumps by run 0's track code: 49 is flat, 50 jumps.
    r.Set(layout.At("RunTrackCode", 0), track);
    r.Set("KishuSamples", jockey);
    r.Set("TrainerSamples", trainer);
    r.Set("SireSireSamples", "       ");
    r.Set("DamSireSamples", "0000075");
    r.Set("BreederSamples", breeder);
  };
  counts("49", "0000074", "0000087", "0000046");  // flat
  MarkReliability(state, 1);
  // The blank sire-sire count gives F; the same counts give other marks on the jumps race below.
  EXPECT_EQ(state.ReliabilityMarks[1], (std::array<std::string, 5>{"A", "C", "F", "B", "B"}));
  counts("50", "0000074", "0000087", "0000046");  // jumps
  MarkReliability(state, 2);
  EXPECT_EQ(state.ReliabilityMarks[2], (std::array<std::string, 5>{"B", "A", "F", "A", "A"}));
  // A count in no band leaves the mark as it was.
  counts("10", "-000001", "0000005", "0000005");
  MarkReliability(state, 2);
  EXPECT_EQ(state.ReliabilityMarks[2][0], "B");
  // The jockey count -1 has no band and keeps B, while the trainer's 5 moves into E.
  EXPECT_EQ(state.ReliabilityMarks[2][1], "E");
}

TEST(RightAligned2, BlankBeforeOneDigit) {
  // One digit gets a leading blank, so every text is two characters wide.
  EXPECT_EQ(RightAligned2(1), " 1");
  EXPECT_EQ(RightAligned2(12), "12");
  EXPECT_EQ(RightAligned2(0), " 0");
}

}  // namespace
}  // namespace konshu
