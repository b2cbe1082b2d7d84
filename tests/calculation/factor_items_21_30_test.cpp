// Factor items 21 to 30 at the edges of their rules: band and track
// boundaries, text ranges compared character by character, the jump-race
// renames of item 21 and the run-count rule of item 30. Each case is a list
// of runs, oldest first, and the code of the last of them; the expected
// codes are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "calculation/factor_items.h"
#include "common/exrecord.h"
#include "common/stats.h"
#include "support/factor_item_fixture.h"

namespace konshu {
namespace {

using Case = testing::ItemCase;
using testing::Fields;
using testing::StatsRecord;

// The turf run of a horse and a sire of these cases' own, changed by `over`.
Record MakeRun(const Fields& over = {}) {
  // Every run in this file carries a pedigree number and a sire number that match the statistics
  // records written below. A case's own fields are appended after these defaults, so the
  // blank-pedigree case of item 30 depends on its PedigreeNo taking effect over the default one.
  Fields fields = {{"PedigreeNo", "2021100001"}, {"SireBreedingNo", "3330000001"}};
  fields.insert(fields.end(), over.begin(), over.end());
  return testing::TurfRun(fields);
}

// One statistics folder serves every test of the suite. It is built before the first test and
// deleted after the last, and each Check reads it through stats_->Context().
class FactorItems21To30Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Layout& horse = RaceHorseStatsLayout();
    // Each sire value divided by 4000 is the band that item 23 reads. The cases show that distance
    // classes 1, 2 and 3 take columns 0, 1 and 2 of the turf or dirt values, and that track 50
    // takes HurdleValue.
    stats_ = new testing::StatsFolder({
        // One sire whose values sit on the band edges: 120000 / 4000 = 30,
        // 124000 / 4000 = 31, 119999 / 4000 = 29.99, 3999 / 4000 = 0.99.
        {"STALLION.dat",
         {StatsRecord(BreedingHorseStatsLayout(),
                      {{"BreedingNo", "3330000001"},
                       {"TurfDistanceValue[0]", "120000"}, {"TurfDistanceValue[1]", "124000"},
                       {"TurfDistanceValue[2]", "032000"}, {"DirtDistanceValue[0]", "004000"},
                       {"DirtDistanceValue[1]", "003999"}, {"DirtDistanceValue[2]", "119999"},
                       {"HurdleValue", "124000"}})}},
        {"KYOSOBATHISWEEK.dat",
         {// A record under ten blanks, which a blank pedigree number must not reach.
          StatsRecord(horse, {{"PedigreeNo", "          "}, {"FlatCount", "000001"}, {"FlatAmount", "001000000"}}),
          // Flat 800 / 4 = 200 (Tenlog 23), hurdle 64 / 2 = 32 (Tenlog 15).
          StatsRecord(horse, {{"PedigreeNo", "2021100001"}, {"FlatCount", "000004"}, {"FlatAmount", "000000800"},
                              {"HurdleCount", "000002"}, {"HurdleAmount", "000000064"}}),
          // Runs but no earnings: the run-count rule.
          StatsRecord(horse, {{"PedigreeNo", "2021100002"}, {"FlatCount", "000010"}, {"FlatAmount", "000000000"}})}},
    });
  }
  static void TearDownTestSuite() {
    delete stats_;
    // The pointer is cleared after the delete, so a later read finds null rather than a freed
    // folder.
    stats_ = nullptr;
  }

  static void Check(int item, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      // The trace names both the item and the case, so a failing expectation shows which row of
      // the table broke.
      SCOPED_TRACE(std::string("item ") + std::to_string(item) + ": " + c.what);
      // LastRunCode receives this file's MakeRun, so every run of the case is built on the shared
      // pedigree and sire numbers before the last one is categorised.
      EXPECT_EQ(testing::LastRunCode(item, stats_->Context(), c.runs, MakeRun), c.code);
    }
  }

  static testing::StatsFolder* stats_;
};

testing::StatsFolder* FactorItems21To30Test::stats_ = nullptr;

TEST_F(FactorItems21To30Test, PreviousRunSurfaceGoingAndSpeed) {
  // Track 54 serves throughout as the jump track. As the current run it triggers the renames D112
  // to D113, D313 to D314 and D117 to D116; track 50 does not trigger them, while 51 does.
  const Fields jumps = {{"TrackCode", "54"}};
  // A code is the surface letter, the previous run's going class, then its speed. The speed is
  // 6000 over the last 600 m in tenths of a second. A first run gives class 1 and speed 16, with
  // the letter taken from the current track.
  Check(21, {
                {"first run on track 22", {{{"TrackCode", "22"}}}, "S116"},
                {"first run on track 23", {{{"TrackCode", "23"}}}, "D116"},
                {"first run on jumps", {jumps}, "G116"},
                // 6000 / 345 = 17.39; 6000 / 400 = 15.
                {"S117: turf, good, 34.5 s", {{}, {}}, "S117"},
                {"D315: dirt 24, heavy, 40.0 s", {{{"TrackCode", "24"}, {"DirtBabaCode", "3"}, {"Last3F", "400"}}, {}},
                 "D315"},
                {"previous on track 22 is turf", {{{"TrackCode", "22"}}, {}}, "S117"},
                {"previous on track 25 counts its run time",
                 {{{"TrackCode", "25"}, {"TurfBabaCode", "1"}, {"Distance", "1200"}, {"SohaTime", "1089"}}, {}},
                 "G117"},  // 12000 / (600 + 89) = 17.4
                {"going 0 is class 3", {{{"TurfBabaCode", "0"}}, {}}, "S317"},
                {"an abnormal previous run: the one before",
                 {{}, {{"TrackCode", "24"}, {"DirtBabaCode", "2"}, {"AbnormalityCode", "1"}}, {}}, "S117"},
                {"second run after an abnormal first: the first itself",
                 {{{"TrackCode", "24"}, {"DirtBabaCode", "2"}, {"AbnormalityCode", "1"}}, {}}, "D217"},
                // 6000 / 500 = 12; 6000 / 461 = 13.02.
                {"D112 stays on the flat", {{{"TrackCode", "23"}, {"DirtBabaCode", "1"}, {"Last3F", "500"}}, {}},
                 "D112"},
                {"D112 becomes D113 on jumps",
                 {{{"TrackCode", "23"}, {"DirtBabaCode", "1"}, {"Last3F", "500"}}, jumps}, "D113"},
                {"D313 becomes D314 on jumps",
                 {{{"TrackCode", "24"}, {"DirtBabaCode", "3"}, {"Last3F", "461"}}, jumps}, "D314"},
                {"track 50 is below 51: D117 stays",
                 {{{"TrackCode", "23"}, {"DirtBabaCode", "1"}, {"Last3F", "350"}}, {{"TrackCode", "50"}}}, "D117"},
                {"track 51 renames D117", {{{"TrackCode", "23"}, {"DirtBabaCode", "1"}, {"Last3F", "350"}}, {{"TrackCode", "51"}}},
                 "D116"},
            });
}

TEST_F(FactorItems21To30Test, DistanceOrGradeSplitsAt29) {
  // Tracks up to 29 give the distance and tracks from 30 give the grade letter, so these two
  // neighbouring codes pin the boundary.
  Check(22, {
                {"track 29: distance", {{{"TrackCode", "29"}, {"Distance", "1150"}}}, "1150"},
                {"track 30: grade", {{{"TrackCode", "30"}, {"GradeCode", "E"}}}, "E"},
            });
}

TEST_F(FactorItems21To30Test, SireValueBandEdges) {
  // The band is the value over 4000, cut. 120000 gives 30, which is written 19, while 124000 gives
  // 31 and keeps its digits as 231. 3999 gives 0, which is written 10 whatever the class.
  Check(23, {
                {"class 1 band 30 joins 19", {{}}, "19"},
                {"class 2 band 31 is kept", {{{"Distance", "1800"}}}, "231"},
                {"class 3 band 8", {{{"Distance", "2400"}}}, "38"},
                {"dirt class 1 band 1", {{{"TrackCode", "23"}, {"Distance", "1200"}}}, "11"},
                {"dirt class 2 band 0 is 10", {{{"TrackCode", "23"}, {"Distance", "2000"}}}, "10"},
                {"dirt class 3 band 29 joins 39", {{{"TrackCode", "29"}, {"Distance", "2500"}}}, "39"},
                {"track 50: hurdle value, class 1, band 31 kept", {{{"TrackCode", "50"}, {"Distance", "3000"}}}, "131"},
            });
}

TEST_F(FactorItems21To30Test, TimeBehindWinnerRanges) {
  // Only the previous run carries TimeDiff; the empty current run is the one categorised.
  auto after = [](const char* t) { return std::vector<Fields>{{{"TimeDiff", t}}, {}}; };
  // Negative differences fall into ranges: 3 and 4 give 0004, 5 to 9 give 0005, and 10 to 998 give
  // 0006. The values -999 and 9999, and a text containing a blank, have no range and give 0099. At
  // +000 the margin code replaces the range in second place, but first place gives 0007.
  Check(26, {
                {"-999", after("-999"), "0099"},
                {"9999", after("9999"), "0099"},
                {"-003", after("-003"), "0004"},
                {"-005", after("-005"), "0005"},
                {"-009", after("-009"), "0005"},
                {"-010", after("-010"), "0006"},
                {"-998", after("-998"), "0006"},
                {"+00 is no range", after("+00 "), "0099"},
                {"+000 in second place, margin K",
                 {{{"TimeDiff", "+000"}, {"ArrivalOrder", "02"}, {"MarginCode", "K  "}}, {}}, "+K  "},
                {"+000 in first place", {{{"TimeDiff", "+000"}, {"ArrivalOrder", "01"}, {"MarginCode", "K  "}}, {}},
                 "0007"},
            });
}

TEST_F(FactorItems21To30Test, DayOfMeeting) {
  // The default run is on day 4. The code is RaceId.Nichiji as two digits.
  Check(27, {
                {"day 4", {{}}, "04"},
                {"day 12", {{{"RaceId.Nichiji", "12"}}}, "12"},
            });
}

TEST_F(FactorItems21To30Test, RegisteredRunnersTrackAndCountEdges) {
  // On the flat a count is raised to at least 08. Track 30 already bounds 16 to 14. On jumps, 00
  // is raised to 08 and 15 is cut to 14.
  Check(28, {
                {"flat 8", {{{"RegisteredCount", "08"}}}, "08"},
                {"flat 9", {{{"RegisteredCount", "09"}}}, "09"},
                {"flat 18", {{{"RegisteredCount", "18"}}}, "18"},
                {"track 29 keeps 16", {{{"TrackCode", "29"}}}, "16"},
                {"track 30 bounds 16 to 14", {{{"TrackCode", "30"}}}, "14"},
                {"jumps 0", {{{"TrackCode", "54"}, {"RegisteredCount", "00"}}}, "08"},
                {"jumps 9", {{{"TrackCode", "54"}, {"RegisteredCount", "09"}}}, "09"},
                {"jumps 14", {{{"TrackCode", "54"}, {"RegisteredCount", "14"}}}, "14"},
                {"jumps 15", {{{"TrackCode", "54"}, {"RegisteredCount", "15"}}}, "14"},
            });
}

TEST_F(FactorItems21To30Test, WeatherGoingStartBandEdges) {
  // The last two digits are the start band: up to 13:30 gives 02, from 13:31 gives 03, and 00:00
  // falls in band 01. The middle digit follows the track's going: turf on tracks 22 and 50, dirt
  // on 49. Weather codes 0 and 6 are written 4.
  Check(29, {
                {"midnight is band 01", {{{"StartTime", "0000"}}}, "1101"},
                {"13:30", {{{"StartTime", "1330"}}}, "1102"},
                {"13:31", {{{"StartTime", "1331"}}}, "1103"},
                {"weather 0 is coded 4", {{{"TenkoCode", "0"}}}, "4102"},
                {"weather 4 stays", {{{"TenkoCode", "4"}}}, "4102"},
                {"weather 6 is coded 4", {{{"TenkoCode", "6"}}}, "4102"},
                {"track 22: turf going", {{{"TrackCode", "22"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "3"}}}, "1202"},
                {"track 49: dirt going", {{{"TrackCode", "49"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "3"}}}, "1302"},
                {"track 50: turf going", {{{"TrackCode", "50"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "3"}}}, "1202"},
            });
}

TEST_F(FactorItems21To30Test, HorseEarningsTracksAndRunCount) {
  // Repeats the zero-earnings horse n times, so the run being categorised is the n-th record.
  auto nth = [](int n) {
    return std::vector<Fields>(static_cast<size_t>(n), Fields{{"PedigreeNo", "2021100002"}});
  };
  // On track 49, 800 / 4 = 200 gives Tenlog 23; on track 50, 64 / 2 = 32 gives 15. With zero
  // earnings the code is the run's position, capped at 19, so the twentieth run also gives 19.
  Check(30, {
                {"track 49: flat average 200", {{{"TrackCode", "49"}}}, "23"},
                {"track 50: hurdle average 32", {{{"TrackCode", "50"}}}, "15"},
                {"blank pedigree number is not looked up", {{{"PedigreeNo", "          "}}}, "10"},
                {"zero earnings on the sixth record", nth(6), "6"},
                {"zero earnings on the nineteenth record", nth(19), "19"},
                {"zero earnings on the twentieth record", nth(20), "19"},
            });
}

}  // namespace
}  // namespace konshu
