/*
 * Tests the factor and residual grids that ShowSelectedRace fills from the race's horse file and
 * its sort file. HorseBuilder records are given chosen run fields, speeds and weights, and
 * WriteRanks supplies each horse's rank. The tests then read texts, background colours and sizes
 * from the grids. One test shows a smaller field over a larger one to check that rows left over
 * are cleared.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "prediction/ranking.h"

namespace konshu::testing {
namespace {

RaceDisplayState Show(DisplayFixture& f) {
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  return d;
}

// Ranks 5, 8, 8, 3, 6 and 12 go to horses 1 to 6. Column 4 shows popularity minus rank: 9 - 5 = 4,
// 1 - 8 = -7 and 2 - 8 = -6.
TEST(FactorGrid, PopularityAgainstRankOddsAndTimes) {
  DisplayFixture f;
  std::vector<HorseBuilder> horses;
  for (int h = 1; h <= 6; ++h) horses.emplace_back(h);
  horses[0].Run("RunTanshoNinki", 0, "09").Run("RunTanshoOdds", 0, "0000").Run("RunSohaTime", 0, "1352");
  horses[0].Run("RunArrivalOrder", 0, "01").Run("RunLast3F", 0, "345");
  horses[1].Run("RunTanshoNinki", 0, "01").Run("RunTanshoOdds", 0, "0123").Run("RunArrivalOrder", 0, "04");
  horses[2].Run("RunTanshoNinki", 0, "02");
  horses[3].Run("RunTanshoNinki", 0, "--");
  horses[4].Run("RunTanshoNinki", 0, "**");
  horses[0].Speed(0, 3, 60.0f).Speed(0, 4, 60.0f).Speed(0, 6, 60.0f);
  SetSingle(horses[0].rec, HorseAgariWeightField(0, 6), 0.12345f);
  SetSingle(horses[0].rec, HorsePaceWeightField(0, 6), -0.12345f);
  SetSingle(horses[0].rec, HorseAgariWeightField(0, 23), 0.7f);
  horses[0].rec.Set("HorseName", Utf8ToCp932("テストホース"));
  f.WriteHorses(horses);
  f.WriteRanks({" 5", " 8", " 8", " 3", " 6", "12"});
  const RaceDisplayState d = Show(f);
  const GridModel& g = d.factorGrid;
  const Rgb white = PaletteColour(kWhite);

  EXPECT_EQ(g.Text(0, 0), kKey);
  EXPECT_EQ(g.Text(0, 12), "予ペ-スタイム");
  // Frame number "1", the padding spaces, then horse number "01".
  EXPECT_EQ(g.Text(1, 0), "1    01");
  EXPECT_EQ(g.Text(1, 4), "4");
  EXPECT_EQ(g.Back(1, 4), PaletteColour(kYellow));
  EXPECT_EQ(g.Text(2, 4), "-7");
  EXPECT_EQ(g.Back(2, 4), PaletteColour(kRed));
  EXPECT_EQ(g.Text(3, 4), "-6");
  EXPECT_EQ(g.Back(3, 4), white);
  EXPECT_EQ(g.Back(1, 1), PaletteColour(kYellow));  // arrived first
  EXPECT_EQ(g.Back(2, 1), white);                     // "04"
  EXPECT_EQ(g.Back(1, 2), PaletteColour(kMagenta));   // rank 05
  EXPECT_EQ(g.Text(6, 2), "12");
  EXPECT_EQ(g.Back(5, 2), white);                     // rank 06
  EXPECT_EQ(g.Back(2, 3), PaletteColour(kYellow));    // popularity 01
  EXPECT_EQ(g.Text(4, 3), "--");
  EXPECT_EQ(g.Text(4, 4), "-3");  // "--" reads as 0
  EXPECT_EQ(g.Back(4, 3), white);
  EXPECT_EQ(g.Text(5, 3), "**");
  EXPECT_EQ(g.Text(1, 5), "0");
  // Odds text "0123" reads in tenths as 12.3, and "0000" shows as "0".
  EXPECT_EQ(g.Text(2, 5), "12.3");
  EXPECT_EQ(g.Text(1, 6).substr(0, 18), "テストホース");
  // The cell ends with the horse's pedigree number and "EX.dat", the name form that
  // LoadHorseHistory is given in the history tests.
  EXPECT_EQ(RightChars(g.Text(1, 6), 16), "2023000001EX.dat");
  EXPECT_EQ(g.Text(1, 7).rfind("騎", 0), 0u);
  // Run time "1352" shows as 1.35.20, and last 3F "345" shows as 34.5.
  EXPECT_EQ(g.Text(1, 8), "1.35.20");
  EXPECT_EQ(g.Text(1, 9), "34.5");
  // Speed slots 3, 4 and 6 of run 0 feed columns 10, 11 and 12; the times for slots 3 and 6 are
  // taken over 1600 and 1000.
  EXPECT_EQ(g.Text(1, 10), SpeedToTimeText(60.0f, "1600"));
  EXPECT_EQ(g.Text(1, 11), "36.00");
  EXPECT_EQ(g.Text(1, 12), SpeedToTimeText(60.0f, "1000"));
  // Weights are cut to three places downward: 0.12345 gives 0.123 and -0.12345 gives -0.124.
  EXPECT_EQ(g.Text(1, 14), "0.123");
  EXPECT_EQ(g.Text(1, 15), "-0.124");
  EXPECT_EQ(g.Text(1, 17), "0.7");
  // A speed of 0 gives no time.
  EXPECT_EQ(g.Text(2, 10), "");
  EXPECT_EQ(g.Text(2, 11), "");
  EXPECT_EQ(g.Text(2, 12), "");
  EXPECT_EQ(g.ColumnWidth(5), 1700);
  EXPECT_EQ(g.ColumnWidth(6), 2500);
  EXPECT_EQ(g.ColumnWidth(4), 500);
  EXPECT_EQ(g.ColumnWidth(21), 1700);
  EXPECT_EQ(g.RowHeight(0), 500);
}

// The first showing has 16 horses, each of popularity 01, so row 14 gets the same yellow as row 2
// of the factor test. The second showing over the same state has 12.
TEST(DetailGrids, AShorterRaceLeavesTheRowsBelowEmptyAndWhite) {
  DisplayFixture f;
  std::vector<HorseBuilder> horses;
  for (int h = 1; h <= 16; ++h) {
    horses.emplace_back(h);
    horses.back().Run("RunTanshoNinki", 0, "01");
  }
  f.WriteHorses(horses);
  f.WriteRanks(std::vector<std::string>(16, " 1"));
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  EXPECT_EQ(d.factorGrid.Back(14, 3), PaletteColour(kYellow));
  horses.erase(horses.begin() + 12, horses.end());
  f.WriteHorses(horses);
  ShowSelectedRace(f.run, d, 0);
  for (int r = 13; r <= 16; ++r)
    for (const GridModel* g : {&d.factorGrid, &d.residualGrid})
      for (int c = 0; c < g->columns(); ++c) {
        EXPECT_EQ(g->Text(r, c), "") << r << "," << c;
        if (c > 0) {
          EXPECT_EQ(g->Back(r, c), PaletteColour(kWhite)) << r << "," << c;
        }
      }
  // The chart follows the second, smaller field.
  EXPECT_EQ(d.chart.positions, 12);
}

// Run 0's slot 7 and the slot-7 values of runs 1 and 2 feed the residual columns 11 + k. Residuals
// are cut to three places downward, as the factor weights are.
TEST(ResidualGrid, ResidualsRoundDownAndColourBySurface) {
  DisplayFixture f;
  HorseBuilder h(1);
  h.Run("RunTanshoNinki", 0, "--");
  h.Speed(0, 6, 58.5f).Speed(0, 7, 1.2345f).Speed(1, 7, -1.2345f).Speed(2, 7, 61.2345f);
  SetSingle(h.rec, HorseRaceRecordLayout()["Correction"], 0.0f);
  struct Run {
    int k;
    const char* venue;
    const char* track;
    std::optional<int> colour;
  };
  // Runs 3 and 4 expect no colour and are checked against white.
  const Run runs[] = {{0, "05", "10", kGreen}, {1, "10", "24", kYellow}, {2, "01", "51", kCyan},
                      {3, "30", "10", std::nullopt}, {4, "05", "60", std::nullopt}};
  for (const Run& r : runs) {
    // Each run's venue code lies one race id width further on, so run k's code is written at the
    // run-0 place plus k·w.
    const Field f0 = HorseRaceRecordLayout().At("RunRaceId", 0, "VenueCode");
    const int w = HorseRaceRecordLayout().At("RunRaceId", 0).width;
    h.rec.Set(Field{f0.pos + r.k * w, f0.width}, r.venue);
    h.Run("RunTrackCode", r.k, r.track);
  }
  f.WriteHorses({h, HorseBuilder(2)});
  f.WriteRanks({" 3", " 1"});
  const RaceDisplayState d = Show(f);
  const GridModel& g = d.residualGrid;
  EXPECT_EQ(g.Text(0, 9), "実-合成(時速）");
  EXPECT_EQ(g.Text(0, 11), "前0残差");
  EXPECT_EQ(g.Text(0, 75), "前64残差");
  EXPECT_EQ(g.Text(1, 4), "--");
  // Horse 2 has a blank popularity and rank 1, so the difference is 0 - 1.
  EXPECT_EQ(g.Text(2, 4), "-1");  // a blank popularity reads as 0
  EXPECT_EQ(g.Text(1, 6), "58.5");
  EXPECT_EQ(g.Text(1, 7), g.Text(1, 8));
  EXPECT_EQ(g.Text(1, 9), "1.234");
  EXPECT_EQ(g.Text(1, 10), "0");
  EXPECT_EQ(g.Text(1, 11), "1.234");
  EXPECT_EQ(g.Text(1, 12), "-1.235");
  EXPECT_EQ(g.Text(1, 13), "61.234");
  // Column 75 is 11 + 64, run 64's residual, which holds the builder's 0.
  EXPECT_EQ(g.Text(1, 75), "0");
  for (const Run& r : runs)
    EXPECT_EQ(g.Back(1, 11 + r.k), PaletteColour(r.colour.value_or(kWhite))) << r.k;
  EXPECT_EQ(RightChars(g.Text(1, 5), 16), "2023000001EX.dat");
  EXPECT_EQ(g.RowHeight(0), 500);
  for (const auto& [column, twips] : {std::pair{1, 500}, {3, 500}, {4, 1000}, {5, 1700}, {6, 1000}, {79, 1000}})
    EXPECT_EQ(g.ColumnWidth(column), twips) << column;
}

}  // namespace
}  // namespace konshu::testing
