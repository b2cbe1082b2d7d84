/*
 * Checks the small helpers the factor items are built on against values worked out by hand. Tenlog
 * gives ten times the decimal logarithm, floored. Mid cuts by one-based position. DayNumber and
 * DateOfTexts count days from 1970-01-01 and reject impossible dates. Days and WeeksBetween
 * measure the distance between two day numbers. PreviousRun finds the nearest earlier normal run.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calculation/factor_helpers.h"
#include "common/exrecord.h"

namespace konshu {
namespace {

TEST(Tenlog, AtAndNearPowersOfTen) {
  // Ten times the decimal logarithm, floored, computed as written in double:
  // 1000 and 10^6 come out just below their whole value.
  const std::vector<std::pair<double, int64_t>> cases = {
      {1, 0},        {10, 10},      {100, 20},     {999, 29},     {1000, 29},   {1001, 30},
      {10000, 40},   {99999, 49},   {100000, 50},  {100001, 50},  {1e6, 59},    {1e7, 70},
      {20, 13},      {35, 15},      {0.5, -4},     {0.1, -10},
  };
  // Tenlog(20) is floor(13.01) = 13, and Tenlog(0.5) is floor(-3.01) = -4, because the floor goes
  // toward minus infinity rather than toward zero.
  for (const auto& [x, expected] : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Tenlog(x), std::optional<int64_t>(expected));
  }
  // Zero and negative inputs have no logarithm, so they give no value instead of a number.
  EXPECT_EQ(Tenlog(0), std::nullopt);
  EXPECT_EQ(Tenlog(-5), std::nullopt);
}

TEST(Mid, CutsByOneBasedPosition) {
  EXPECT_EQ(Mid("1345", 1, 1), "1");
  // Position 2 with length 3 takes characters 2 to 4. When the length runs past the end, as in the
  // next line, the result is cut at the end of the text.
  EXPECT_EQ(Mid("1345", 2, 3), "345");
  EXPECT_EQ(Mid("1345", 3, 5), "45");
  // A start past the last character, or at position 0, gives an empty text rather than a failure.
  EXPECT_EQ(Mid("1345", 5, 1), "");
  EXPECT_EQ(Mid("1345", 0, 2), "");
}

TEST(Dates, CalendarDaysAndImpossibleDates) {
  ASSERT_TRUE(DayNumber(1970, 1, 1));
  // Day 0 is 1970-01-01, so a difference of two day numbers is a count of calendar days.
  EXPECT_EQ(*DayNumber(1970, 1, 1), 0);
  EXPECT_EQ(*DayNumber(2024, 3, 1) - *DayNumber(2024, 2, 28), 2);  // leap year
  EXPECT_EQ(*DayNumber(2023, 3, 1) - *DayNumber(2023, 2, 28), 1);
  EXPECT_EQ(*DayNumber(2000, 3, 1) - *DayNumber(2000, 2, 28), 2);  // divisible by 400
  EXPECT_EQ(*DayNumber(2100, 3, 1) - *DayNumber(2100, 2, 28), 1);  // divisible by 100 only
  EXPECT_EQ(*DayNumber(2025, 1, 1) - *DayNumber(2024, 1, 1), 366);
  EXPECT_EQ(DayNumber(2023, 2, 29), std::nullopt);
  EXPECT_EQ(DayNumber(2024, 13, 1), std::nullopt);
  EXPECT_EQ(DayNumber(2024, 4, 31), std::nullopt);
  EXPECT_EQ(DayNumber(2024, 0, 10), std::nullopt);
  // DateOfTexts parses the three texts into the same day number. Blanks or a non-digit in any part
  // give no value.
  EXPECT_EQ(DateOfTexts("2024", "06", "01"), DayNumber(2024, 6, 1));
  EXPECT_EQ(DateOfTexts("2024", "  ", "01"), std::nullopt);
  EXPECT_EQ(DateOfTexts("20x4", "06", "01"), std::nullopt);
}

TEST(Dates, DaysKeepFourDigitsAndWeeksRoundHalfUp) {
  const int64_t a = *DayNumber(2024, 1, 6);
  EXPECT_EQ(Days(a, a + 35), 35);
  // Days keeps the difference modulo 10000, so -3 becomes 9997 and 10003 becomes 3.
  EXPECT_EQ(Days(a, a - 3), 9997);          // a date before the earlier one
  EXPECT_EQ(Days(a, a + 10003), 3);         // beyond four digits
  // Weeks are days / 7 rounded half up: 3 / 7 = 0.43 gives 0, 31 / 7 = 4.43 gives 4, and 32 / 7 =
  // 4.57 gives 5.
  EXPECT_EQ(WeeksBetween(a, a + 3), 0);     // 0.43 weeks
  EXPECT_EQ(WeeksBetween(a, a + 4), 1);     // 0.57 weeks
  EXPECT_EQ(WeeksBetween(a, a + 31), 4);
  EXPECT_EQ(WeeksBetween(a, a + 32), 5);
}

// Sets only the race date and the abnormality code; the default code "0" marks a normal run.
Record RunOn(const char* year, const char* monthDay, const char* abnormality = "0") {
  Record r = NewExtendedStructureRecord();
  r.Set("RaceId.Year", year);
  r.Set("RaceId.MonthDay", monthDay);
  r.Set("AbnormalityCode", abnormality);
  return r;
}

TEST(Dates, WeeksBetweenRunsByRaceDate) {
  // 2023-12-30 to 2024-01-20 is 21 days, exactly 3 weeks across the year end. A February 30 in
  // either run gives no value.
  EXPECT_EQ(Weeks(RunOn("2023", "1230"), RunOn("2024", "0120")), std::optional<int64_t>(3));
  EXPECT_EQ(Weeks(RunOn("2023", "1230"), RunOn("2024", "0230")), std::nullopt);
}

TEST(PreviousRun, SkipsAnAbnormalPreviousRun) {
  std::vector<Record> runs = {RunOn("2024", "0106"), RunOn("2024", "0203", "1"), RunOn("2024", "0302"),
                              RunOn("2024", "0330", "4"), RunOn("2024", "0427")};
  // Positions are one-based, and the result is the position of the nearest earlier run whose
  // abnormality code is "0".
  EXPECT_EQ(PreviousRun(runs, 2), 1);
  EXPECT_EQ(PreviousRun(runs, 3), 1);  // record 2 is abnormal
  EXPECT_EQ(PreviousRun(runs, 4), 3);
  EXPECT_EQ(PreviousRun(runs, 5), 3);  // record 4 is abnormal

  std::vector<Record> firstAbnormal = {RunOn("2024", "0106", "1"), RunOn("2024", "0203")};
  EXPECT_EQ(PreviousRun(firstAbnormal, 2), 1);  // nothing before record 1: record 1 itself

  // A code other than "0" (a blank, a not-set field) counts as abnormal.
  std::vector<Record> blank = {RunOn("2024", "0106"), RunOn("2024", "0203", " "), RunOn("2024", "0302")};
  EXPECT_EQ(PreviousRun(blank, 3), 1);
}

}  // namespace
}  // namespace konshu
