/*
 * Checks the seven-digit run-speed texts against worked cases, and the track classes they depend
 * on. Agari speed takes 600 m over the last 3F tenths on flat tracks and 200 m on jumps. Pace
 * speed takes the same distance off both the run distance and the run time. Soha speed uses the
 * whole run, where "1345" reads as 945 tenths. The record forms read these same fields from an
 * extended-structure record.
 */
#include <gtest/gtest.h>

#include "calculation/runspeeds.h"
#include "common/exrecord.h"

namespace konshu {
namespace {

// All members are fixed-width field text as a record holds it; the last three are the expected
// outputs.
struct SpeedCase {
  const char* what;
  const char* last3F;
  const char* sohaTime;
  const char* distance;
  const char* track;
  const char* agari;
  const char* pace;
  const char* soha;
};

// Expected texts worked by hand in single precision: 21600 / 345 = 62.608696,
// 7200 / 130 = 55.384617, 1000 / 600 x 36 = 60, 1600 / 945 x 36 = 60.952381,
// jumps pace (1600 - 200) / (945 - 130) x 36 = 61.840491,
// 1600 / 345 x 36 = 166.95651, 1000 / (945 - 200) x 36 = 48.322150.
const SpeedCase kCases[] = {
    {"turf mile", "345", "1345", "1600", "11", "6260869", "6000000", "6095238"},
    {"jumps", "130", "1345", "1600", "51", "5538461", "6184049", "6095238"},
    {"last 3F zero", "000", "1345", "1600", "11", "0000000", "0000000", "6095238"},
    {"last 3F blank", "   ", "1345", "1600", "11", "       ", "       ", "6095238"},
    {"track 50 is neither flat nor jumps", "345", "1345", "1600", "50", "0000000", "0000000", "6095238"},
    {"track 30 is neither flat nor jumps", "345", "1345", "1600", "30", "0000000", "0000000", "6095238"},
    {"run time zero", "345", "0000", "1600", "11", "6260869", "0000000", "0000000"},
    {"run time blank", "345", "    ", "1600", "11", "6260869", "0000000", "0000000"},
    {"run time equal to last 3F", "345", "0345", "1600", "11", "6260869", "0000000", "6695651"},
    // 21600 / 200 = 108 km/h: 10800000 + 10000000 = 20800000, last seven digits.
    {"100 km/h and more", "200", "1345", "1600", "11", "0800000", "4832215", "6095238"},
};

TEST(RunSpeeds, WorkedExamples) {
  for (const SpeedCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // A blank last 3F gives blank agari and pace texts, while zero gives zeros, so the two must
    // stay apart.
    EXPECT_EQ(AgariSpeedText(c.last3F, c.track), c.agari);
    EXPECT_EQ(PaceSpeedText(c.last3F, c.sohaTime, c.distance, c.track), c.pace);
    EXPECT_EQ(SohaSpeedText(c.sohaTime, c.distance), c.soha);
  }
}

TEST(RunSpeeds, TrackClassesCompareAsText) {
  const std::pair<const char*, TrackClass> cases[] = {
      {"00", TrackClass::Neither}, {"01", TrackClass::Flat},  {"10", TrackClass::Flat},
      {"29", TrackClass::Flat},    {"30", TrackClass::Neither}, {"50", TrackClass::Neither},
      {"51", TrackClass::Jumps},   {"59", TrackClass::Jumps}, {"60", TrackClass::Neither},
      {"  ", TrackClass::Neither},
  };
  // Codes compare as text ranges, 01–29 flat and 51–59 jumps, so two blanks fall outside both.
  for (const auto& [code, expected] : cases) EXPECT_EQ(RunTrackClass(code), expected) << code;
}

TEST(RunSpeeds, TextIsTheWholePartOfTheSpeedInHundredThousandths) {
  EXPECT_EQ(RunSpeedText(0.0f), "0000000");
  EXPECT_EQ(RunSpeedText(5.5f), "0550000");
  EXPECT_EQ(RunSpeedText(60.0f), "6000000");
  EXPECT_EQ(RunSpeedText(123.4f), "2340000");  // 123.4f is 123.40000153: the leading 1 is lost
}

TEST(RunSpeeds, RecordFormReadsTheRunFieldsAndChangesNothing) {
  Record ex = NewExtendedStructureRecord();
  ex.Set("Last3F", "345");
  ex.Set("SohaTime", "1345");
  ex.Set("Distance", "1600");
  ex.Set("TrackCode", "11");
  const std::string before = ex.bytes();
  EXPECT_EQ(ComputeAgariSpeed(ex), "6260869");
  EXPECT_EQ(ComputePaceSpeed(ex), "6000000");
  EXPECT_EQ(ComputeSohaSpeed(ex), "6095238");
  // The Compute functions only read the record, so its bytes match the copy taken before.
  EXPECT_EQ(ex.bytes(), before);
}

}  // namespace
}  // namespace konshu
