/*
 * Tests that drive VenueDayView the way a click on a List1 entry does: StartVenueDayView builds
 * the empty grids, then ShowVenueDayResults reads the venue-day's TEKICHU files for the entry's
 * key and fills them. Each test writes the files into a TempDir with the fixture helpers, then
 * checks the resulting text, fore and back colours, column widths and text fields. kakoSei is
 * filled from tekichu.txt, tekiKai from kaiteki.txt, tfTekiKai from kaitekiPC.txt, tanFuku from
 * tekichuPC.txt, and the twelve race tabs from lupRCM.txt. Several tests call ShowVenueDayResults
 * a second time on the same view to check that nothing from the earlier call is left behind. Files
 * that exist but cannot be read whole show up in unreadFiles and VenueDayProblems.
 */
#include "archive/venue_day_view.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archive/venue_day_fixture.h"
#include "common/recordfile.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::DayHead;
using testing::kDayEntry;
using testing::kDayKey;
using testing::kDayLabel;
using testing::Quoted;
using testing::RecordRace;
using testing::SummaryHead;
using testing::SummaryRace;
using testing::WriteDayFile;

// Gives an empty std::optional<Rgb>, so table initialisers and EXPECT_EQ can say "no colour set"
// next to the cell:: colours.
std::optional<Rgb> None() { return std::nullopt; }

// Stands for one click. The default entry ends in kDayKey, so files written with WriteDayFile
// under kDayKey are the ones this call reads.
VenueDayView Clicked(const std::filesystem::path& app, const std::string& entry = kDayEntry) {
  VenueDayView view = StartVenueDayView();
  ShowVenueDayResults(view, app, entry);
  return view;
}

TEST(VenueDayView, OpensWithDesignedEmptyGridsAndTexts) {
  const VenueDayView v = StartVenueDayView();
  // Each tuple holds a grid, then its rows, columns, fixed rows and fixed columns. Only the first
  // tab's runners and the last tab's hits are checked, as samples of the twelve tabs.
  const std::vector<std::tuple<const GridModel*, int, int, int, int>> sizes = {
      {&v.kakoSei, 50, 8, 2, 1}, {&v.tekiKai, 9, 7, 2, 1}, {&v.tanFuku, 38, 12, 2, 1}, {&v.tfTekiKai, 7, 12, 1, 1},
      {&v.races[0].runners, 19, 14, 1, 1}, {&v.races[11].hits, 8, 4, 1, 1}};
  for (const auto& [g, rows, columns, fixedRows, fixedColumns] : sizes) {
    EXPECT_EQ(g->rows(), rows);
    EXPECT_EQ(g->columns(), columns);
    EXPECT_EQ(g->fixedRows(), fixedRows);
    EXPECT_EQ(g->fixedColumns(), fixedColumns);
  }
  // Before any click, the text fields hold their placeholder captions.
  EXPECT_EQ(v.text1, "Text1");
  EXPECT_EQ(v.races[5].text2, "Text2");
  EXPECT_EQ(v.races[0].runners.Text(0, 0), "");
  EXPECT_EQ(RaceTabCaption(0), "1　R");
  EXPECT_EQ(RaceTabCaption(11), "12　R");
}

// ---- KakoSeiFG ----------------------------------------------------------------

// A pick in one column of one race and the colour its label cell gets.
struct PickCase {
  // The 1-based race number. The test reads its label cell at row 4*race-2, so race 1 is row 2 and
  // race 7 is row 26.
  int race;
  // 1 to 7, in the summary's column order from 馬連 through ワイド3.
  int column;
  const char* pick;
  // nullopt means the label cell is expected to stay white.
  std::optional<Rgb> colour;
};

// The number before the first blank is the point, and each bet type has a group size g: 1..g is
// light yellow, g+1..3g light cyan, 3g+1..5g light red, and anything past that white. For 馬連 g is
// 6, so "19 6" is past 30 and stays white. The ワイド columns use 馬連's size, so "13 20" has point 13,
// which falls in 13..30 and is red. Every race 7 case expects white.
const std::vector<PickCase>& PickCases() {
  static const std::vector<PickCase> cases = {
      // 馬連: groups of 6.
      {1, 1, "6 1", cell::kLightYellow}, {2, 1, "7 2", cell::kLightCyan}, {3, 1, "12 3", cell::kLightCyan},
      {4, 1, "13 4", cell::kLightRed}, {5, 1, "18 5", cell::kLightRed}, {6, 1, "19 6", None()},
      // 馬単: groups of 12.
      {1, 2, "12 1", cell::kLightYellow}, {2, 2, "13 1", cell::kLightCyan}, {3, 2, "24 1", cell::kLightCyan},
      {4, 2, "25 1", cell::kLightRed}, {5, 2, "36 1", cell::kLightRed}, {6, 2, "37 1", None()},
      // 3連複: groups of 7.
      {1, 3, "7 1", cell::kLightYellow}, {2, 3, "8 1", cell::kLightCyan}, {3, 3, "14 1", cell::kLightCyan},
      {4, 3, "15 1", cell::kLightRed}, {5, 3, "21 1", cell::kLightRed}, {6, 3, "22 1", None()},
      // 3連単: groups of 42.
      {1, 4, "42 1", cell::kLightYellow}, {2, 4, "43 1", cell::kLightCyan}, {3, 4, "84 1", cell::kLightCyan},
      {4, 4, "85 1", cell::kLightRed}, {5, 4, "126 1", cell::kLightRed}, {6, 4, "127 1", None()},
      // ワイド1-3 as 馬連.
      {1, 5, "1 1", cell::kLightYellow}, {2, 6, "7 3", cell::kLightCyan}, {3, 7, "13 20", cell::kLightRed},
      // Point 0, a leading blank, an empty cell, no blank in the first ten
      // characters, a point that is no number.
      {7, 1, "0 1", None()}, {7, 2, " 7 1", None()}, {7, 3, "", None()}, {7, 4, "1234567890 1", None()},
      {7, 5, "x 1", None()}, {7, 6, "1.5 2", None()}, {7, 7, "123456789 1", None()},
  };
  // Built once and shared, so the file written by SummaryWith and the colour expectations come
  // from the same list.
  return cases;
}

// Writes one race block per race from 1 to races. A column with no case keeps a label of ten
// blanks and empty other cells. A column named by a case gets a 本線 label, a fixed combination and
// payout, and the case's pick in its 予人 line. Cases for races above races are never written.
std::vector<std::string> SummaryWith(const std::vector<PickCase>& cases, int races) {
  std::vector<std::string> lines = SummaryHead();
  for (int race = 1; race <= races; ++race) {
    // The ten-blank default label reaches the grid unchanged, as the Text(2, 6) check shows.
    std::vector<std::string> labels(7, std::string(10, ' ')), combos(7), payouts(7), picks(7);
    for (const PickCase& c : cases) {
      if (c.race != race) continue;
      // The case's column is 1-based, and the vectors are indexed from 0.
      const size_t i = static_cast<size_t>(c.column - 1);
      labels[i] = "本線" + std::to_string(c.column) + "点目";
      combos[i] = " 3- 5";
      payouts[i] = "1230";
      picks[i] = c.pick;
    }
    for (const std::string& l : SummaryRace(race, labels, combos, payouts, picks)) lines.push_back(l);
  }
  return lines;
}

TEST(HitSummaryGrid, LinesGoToRowsAndEachHitLabelTakesItsGroupColour) {
  testing::TempDir dir;
  WriteDayFile(dir.path(), kDayKey, "tekichu.txt", SummaryWith(PickCases(), 12));
  const VenueDayView v = Clicked(dir.path());
  // Row 0 holds the head fields and row 1 the column line. From row 2 on, each race takes four
  // rows (的中, 当目, 配当, 予人), so race 12 ends at row 49, the last of 50 rows.
  const GridModel& g = v.kakoSei;

  // The head is split one field per cell. It has six fields, so column 6 of row 0 stays empty.
  EXPECT_EQ(g.Text(0, 0), "2026年");
  EXPECT_EQ(g.Text(0, 4), "中山");
  EXPECT_EQ(g.Text(0, 5), "4日目");
  EXPECT_EQ(g.Text(0, 6), "");
  EXPECT_EQ(g.Text(1, 0), "R番号");
  EXPECT_EQ(g.Text(1, 7), "ワイド3");
  EXPECT_EQ(g.Text(2, 0), "01R 的中");
  EXPECT_EQ(g.Text(2, 1), "本線1点目");
  EXPECT_EQ(g.Text(2, 6), std::string(10, ' '));
  EXPECT_EQ(g.Text(3, 0), "    当目");
  EXPECT_EQ(g.Text(4, 1), "1230");
  EXPECT_EQ(g.Text(5, 1), "6 1");
  EXPECT_EQ(g.Text(46, 0), "12R 的中");
  EXPECT_EQ(g.Text(49, 0), "    予人");
  EXPECT_EQ(g.ColumnWidth(2), 1100);
  EXPECT_EQ(g.ColumnWidth(4), 1200);

  for (const PickCase& c : PickCases()) {
    SCOPED_TRACE(std::string("race ") + std::to_string(c.race) + " column " + std::to_string(c.column) + " pick '" +
                 c.pick + "'");
    // The pick sits in the 予人 row three rows below, yet the colour it chooses goes to the 的中 label
    // row, 4*race-2.
    EXPECT_EQ(g.Back(4 * c.race - 2, c.column), c.colour.value_or(cell::kWhite));
  }
  // Every other hit cell is white; nothing else is coloured.
  for (int race = 8; race <= 12; ++race)
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(g.Back(4 * race - 2, c), cell::kWhite);
  // Rows other than the label rows get no background at all, not even white.
  EXPECT_EQ(g.Back(5, 1), None());
  EXPECT_EQ(g.Back(3, 1), None());
}

TEST(HitSummaryGrid, ElevenRacesLeaveTheLastRowsEmptyAndLinesPastFiftyAreNotShown) {
  testing::TempDir dir;
  WriteDayFile(dir.path(), kDayKey, "tekichu.txt", SummaryWith({{11, 1, "1 1", cell::kLightYellow}}, 11));
  VenueDayView v = Clicked(dir.path());
  // Race 11 ends at row 4*11+1 = 45, so rows 46 to 49 stay empty.
  EXPECT_EQ(v.kakoSei.Text(45, 0), "    予人");
  for (int r = 46; r <= 49; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(v.kakoSei.Text(r, c), "") << r << "," << c;

  // Thirteen races: the thirteenth's lines have no rows.
  WriteDayFile(dir.path(), kDayKey, "tekichu.txt", SummaryWith({{13, 1, "1 1", cell::kLightYellow}}, 13));
  // The view is reused. Race 13 would need rows 50 to 53, which the 50-row grid does not have, so
  // its lines are dropped.
  ShowVenueDayResults(v, dir.path(), kDayEntry);
  EXPECT_EQ(v.kakoSei.Text(46, 0), "12R 的中");
  EXPECT_EQ(v.kakoSei.Text(49, 0), "    予人");
  // Race 12 has no case in this file, so its pick cell is blank.
  EXPECT_EQ(v.kakoSei.Text(49, 1), "");
  // Row 42 is race 11's label row (4*11-2). The first call coloured it yellow; this file has no
  // case for race 11, so it turns white again.
  EXPECT_EQ(v.kakoSei.Back(42, 1), cell::kWhite);
}

TEST(HitSummaryGrid, AMissingFileEmptiesTheGridAndWhitensTheHitCells) {
  testing::TempDir dir;
  WriteDayFile(dir.path(), kDayKey, "tekichu.txt", SummaryWith({{1, 1, "13 1", cell::kLightRed}}, 1));
  VenueDayView v = Clicked(dir.path());
  ASSERT_EQ(v.kakoSei.Back(2, 1), cell::kLightRed);

  // A different key, and no files were written under it, so this entry's tekichu.txt does not
  // exist.
  const std::string other = std::string("2026年12月12日5回中山3日目") + std::string(18, ' ') + "20261212060503";
  ShowVenueDayResults(v, dir.path(), other);
  // Every one of the 50 by 8 cells is emptied, not only those the earlier file filled.
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(v.kakoSei.Text(r, c), "");
  // The hit cell goes back to white rather than to no colour.
  EXPECT_EQ(v.kakoSei.Back(2, 1), cell::kWhite);
}

// ---- TekiKaiFG and TFTekiKaiFG --------------------------------------------------

TEST(GroupRatesGrid, RatesFillRowsAndOnlyRatesAboveTheThresholdsAreColoured) {
  testing::TempDir dir;
  // A head line, two heading lines, then six rows of unquoted numbers, one per ticket type. Some
  // fields are left empty.
  WriteDayFile(dir.path(), kDayKey, "kaiteki.txt",
               {DayHead(), Quoted({"　　", "回収率", "％", "　　", "的中率", "％", "　　"}),
                Quoted({"券種", "本線", "準本線", "伏兵", "本線", "準本線", "伏兵"}),
                "\"馬連\",100,100.1,0,30,30.1,0", "\"馬単表\",250,,50,8.3,41.6,",
                "\"馬単裏\",0,0,0,0,0,0", "\"３連複\",0,0,0,0,0,0", "\"３連単\",0,0,0,0,0,0",
                "\"ワイド\",99.9,101,0,116.6,30,31"});
  // Row 0 holds the head fields and the file's lines follow in order, so 馬連 is row 3 and ワイド row
  // 8.
  const GridModel& g = Clicked(dir.path()).tekiKai;
  EXPECT_EQ(g.Text(0, 0), "2026年");
  EXPECT_EQ(g.Text(0, 5), "4日目");
  EXPECT_EQ(g.Text(1, 1), "回収率");
  EXPECT_EQ(g.Text(2, 6), "伏兵");
  EXPECT_EQ(g.Text(3, 0), "馬連");
  // Numbers keep the text they were written with, and an empty field leaves an empty cell.
  EXPECT_EQ(g.Text(3, 2), "100.1");
  EXPECT_EQ(g.Text(4, 2), "");
  EXPECT_EQ(g.Text(8, 6), "31");

  // The 回収率 columns 1 to 3 are light red only above 100: 100 and 99.9 stay uncoloured, while
  // 100.1, 101 and 250 are red. The 的中率 columns 4 to 6 are blue only above 30: 30 and 8.3 stay
  // uncoloured, while 30.1, 31, 41.6 and 116.6 are blue.
  const std::vector<std::tuple<int, int, std::optional<Rgb>>> fore = {
      {3, 1, None()},  {3, 2, cell::kLightRed}, {3, 4, None()},     {3, 5, cell::kBlue},     {4, 1, cell::kLightRed},
      {4, 2, None()},  {4, 5, cell::kBlue},     {4, 4, None()},     {8, 1, None()},    {8, 2, cell::kLightRed},
      {8, 4, cell::kBlue},   {8, 5, None()},    {8, 6, cell::kBlue},      {5, 3, None()}};
  for (const auto& [r, c, colour] : fore) EXPECT_EQ(g.Fore(r, c), colour) << r << "," << c;
}

TEST(GroupRatesGrid, AShortFileEmptiesTheRestOfTheRangeAndItsColours) {
  testing::TempDir dir;
  // Only the head and one data line are written.
  WriteDayFile(dir.path(), kDayKey, "kaiteki.txt", {DayHead(), "\"馬連\",200,0,0,50,0,0"});
  VenueDayView v = Clicked(dir.path());
  // Lines fill rows in file order, not by their label, so the 馬連 line lands in row 1.
  ASSERT_EQ(v.tekiKai.Text(1, 1), "200");
  ASSERT_EQ(v.tekiKai.Fore(1, 4), None());  // the heading rows are not coloured

  // Values run on across lines: row 3 gets what stands there in the file.
  WriteDayFile(dir.path(), kDayKey, "kaiteki.txt",
               {DayHead(), Quoted({"a", "b", "c", "d", "e", "f", "g"}), Quoted({"h", "i", "j", "k", "l", "m", "n"}),
                "\"馬連\",101,0,0,31,0,0"});
  // With two heading lines first, the 馬連 line reaches row 3. Its 101 and 31 are now coloured,
  // while in row 1 the 50 was not.
  ShowVenueDayResults(v, dir.path(), kDayEntry);
  EXPECT_EQ(v.tekiKai.Fore(3, 1), cell::kLightRed);
  EXPECT_EQ(v.tekiKai.Fore(3, 4), cell::kBlue);
  // Rows past the file's last line stay empty.
  EXPECT_EQ(v.tekiKai.Text(4, 0), "");

  // A missing file empties every cell of the range and takes the colours back.
  std::filesystem::remove(dir / "TEKICHU" / (std::string(kDayKey) + "kaiteki.txt"));
  ShowVenueDayResults(v, dir.path(), kDayEntry);
  // All 9 by 7 cells, heading rows included, are emptied.
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(v.tekiKai.Text(r, c), "");
  EXPECT_EQ(v.tekiKai.Fore(3, 1), None());
  EXPECT_EQ(v.tekiKai.Fore(3, 4), None());
}

TEST(KindRatesGrid, DropsTheHeadLineAndColoursHitAndPaybackRates) {
  testing::TempDir dir;
  const std::string heading =
      Quoted({"券種", "単勝1", "複勝1", "単勝2", "複勝2", "馬連F", "馬連B", "馬単F", "  3連複B", "  3連単12", "  3連単23",
         "  3連単13"});
  // The day head line is not shown, so the heading line takes row 0 and 回収率 ends up in row 6.
  WriteDayFile(dir.path(), kDayKey, "kaitekiPC.txt",
               {DayHead(), heading, "\"予想R数\",12,12,12,12,12,12,12,12,12,12,12",
                "\"的中R数\",4,6,1,3,2,2,1,1,0,0,0", "\"的中率\",33.3,50,8.3,30,16.6,16.6,8.3,8.3,0,0,30.1",
                "\"購入点数\",12,12,12,12,72,144,72,84,72,72,72", "\"回収金額\",1200,1400,0,0,0,0,0,0,0,0,0",
                "\"回収率\",100,100.1,0,0,0,0,0,0,0,0,250"});
  const GridModel& g = Clicked(dir.path()).tfTekiKai;
  EXPECT_EQ(g.Text(0, 0), "券種");
  EXPECT_EQ(g.Text(0, 8), "  3連複B");
  EXPECT_EQ(g.Text(6, 0), "回収率");
  EXPECT_EQ(g.Text(6, 11), "250");
  // Columns 1 to 7 are 600 wide, the 3連複B column is hidden at width 0, and the last column is 950.
  EXPECT_EQ(g.ColumnWidth(1), 600);
  EXPECT_EQ(g.ColumnWidth(7), 600);
  EXPECT_EQ(g.ColumnWidth(8), 0);
  EXPECT_EQ(g.ColumnWidth(11), 950);
  // Row 3 (的中率) is blue above 30: 33.3, 50 and 30.1 are blue, while 30 is not. Row 6 (回収率) is
  // light red above 100: 100.1 and 250 are red, while 100 is not. The checked cells in rows 4 and
  // 5 get no colour.
  const std::vector<std::tuple<int, int, std::optional<Rgb>>> fore = {
      {3, 1, cell::kBlue},   {3, 2, cell::kBlue}, {3, 4, None()}, {3, 11, cell::kBlue}, {6, 1, None()},
      {6, 2, cell::kLightRed}, {6, 11, cell::kLightRed}, {4, 1, None()}, {5, 6, None()}};
  for (const auto& [r, c, colour] : fore) EXPECT_EQ(g.Fore(r, c), colour) << r << "," << c;
}

// ---- TanFukuFG ----------------------------------------------------------------

std::vector<std::string> PlanFile(int races, const std::vector<std::string>& firstPayouts) {
  // Builds a tekichuPC.txt with a head line, a column line, then three lines per race: 点数, 的中目 and
  // 配当. Race r fills rows 3r-1 to 3r+1, so race 1 takes rows 2 to 4 and race 12 rows 35 to 37.
  std::vector<std::string> lines = {DayHead(), Quoted({" R番号", "単勝1", "複勝1", "単勝2", "複勝2", "馬連F", "馬連B",
                                                  "馬単F", "  3連複B", "  3連単12", "  3連単23", "  3連単13"})};
  for (int race = 1; race <= races; ++race) {
    const std::string number = (race < 10 ? "0" : "") + std::to_string(race);
    lines.push_back("\"" + number + "R点数  \",1,1,1,1,6,12,6,7,4,4,4");
    std::string combos = "\"  的中目\"", payouts = "\"  配当\"";
    for (size_t c = 0; c < 11; ++c) {
      // Only race 1 gets payouts. A combination is written only where its payout is non-empty.
      const std::string pay = race == 1 && c < firstPayouts.size() ? firstPayouts[c] : "";
      combos += ",\"" + std::string(pay.empty() ? "" : " 5") + "\"";
      payouts += ",\"" + pay + "\"";
    }
    lines.push_back(combos);
    lines.push_back(payouts);
  }
  return lines;
}

TEST(PlanHitsGrid, HitsAreLightYellowAndPayoutsAboveTenThousandLightRed) {
  testing::TempDir dir;
  WriteDayFile(dir.path(), kDayKey, "tekichuPC.txt", PlanFile(12, {"10000", "10010", "", "0", "230"}));
  const GridModel& g = Clicked(dir.path()).tanFuku;
  EXPECT_EQ(g.Text(0, 3), "5回");
  EXPECT_EQ(g.Text(1, 0), " R番号");
  EXPECT_EQ(g.Text(2, 0), "01R点数  ");
  EXPECT_EQ(g.Text(2, 6), "12");
  EXPECT_EQ(g.Text(4, 2), "10010");
  EXPECT_EQ(g.Text(37, 0), "  配当");
  // Column 0 is hidden at width 0 even though it holds the race labels.
  EXPECT_EQ(g.ColumnWidth(0), 0);
  EXPECT_EQ(g.ColumnWidth(5), 600);
  EXPECT_EQ(g.ColumnWidth(9), 950);

  // A race's payout that is neither empty nor 0 makes all three of its rows in that column light
  // yellow. A payout above 10000 also makes the payout row's text light red: 10010 does, 10000
  // does not.
  const std::vector<std::tuple<int, std::optional<Rgb>, std::optional<Rgb>>> columns = {
      {1, cell::kLightYellow, None()},      // 10000: standard text on light yellow
      {2, cell::kLightYellow, cell::kLightRed},   // 10010
      {3, None(), None()},            // empty
      {4, None(), None()},            // 0
      {5, cell::kLightYellow, None()}};
  for (const auto& [c, back, fore] : columns) {
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(g.Back(r, c), back) << r << "," << c;
    EXPECT_EQ(g.Fore(4, c), fore) << c;
  }
  // The column line and race 2's first row keep no background.
  EXPECT_EQ(g.Back(1, 1), None());
  EXPECT_EQ(g.Back(5, 1), None());
}

TEST(PlanHitsGrid, TheNextClickTakesALightYellowCellBackAndElevenRacesEmptyTheLastRows) {
  testing::TempDir dir;
  WriteDayFile(dir.path(), kDayKey, "tekichuPC.txt", PlanFile(12, {"20000"}));
  VenueDayView v = Clicked(dir.path());
  ASSERT_EQ(v.tanFuku.Back(3, 1), cell::kLightYellow);
  ASSERT_EQ(v.tanFuku.Text(37, 0), "  配当");

  WriteDayFile(dir.path(), kDayKey, "tekichuPC.txt", PlanFile(11, {}));
  ShowVenueDayResults(v, dir.path(), kDayEntry);
  // The first call's yellow is taken back to no colour rather than to white.
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(v.tanFuku.Back(r, 1), None());
  // Eleven races end at row 3*11+1 = 34, and the twelfth race's rows 35 to 37 are emptied.
  EXPECT_EQ(v.tanFuku.Text(34, 0), "  配当");
  for (int r = 35; r <= 37; ++r)
    for (int c = 0; c < 12; ++c) EXPECT_EQ(v.tanFuku.Text(r, c), "") << r << "," << c;
  // Row 0 past the head fields is never written.
  EXPECT_EQ(v.tanFuku.Text(0, 6), "");
}

TEST(VenueDayView, AVenueDayWithoutFilesShowsEmptyGridsAndTheExplanation) {
  testing::TempDir dir;
  // The TEKICHU folder exists but holds no files.
  std::filesystem::create_directories(dir / "TEKICHU");
  const VenueDayView v = Clicked(dir.path());
  for (const GridModel* g : {&v.kakoSei, &v.tekiKai, &v.tanFuku, &v.tfTekiKai})
    for (int r = 0; r < g->rows(); ++r)
      for (int c = 0; c < g->columns(); ++c) EXPECT_EQ(g->Text(r, c), "");
  // text1 gets the explanation as one line, without line breaks, whether or not any file is
  // present.
  EXPECT_TRUE(v.text1.starts_with("回収率・的中率は一場の全レース（通常12レース）"));
  EXPECT_NE(v.text1.find("馬連・ 馬単表（正順）"), std::string::npos);
  EXPECT_NE(v.text1.find("的中率は 33.3％"), std::string::npos);
  EXPECT_EQ(v.text1.find('\n'), std::string::npos);
  EXPECT_TRUE(v.text1.ends_with("1日12レースでない日は計算が少し正しくない場合があります。"));
}

TEST(VenueDayView, FilesAreFoundWithoutRegardToLetterCase) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "tekichu");
  // Written directly with uppercase names and a lowercase folder, in CP932 with CR LF, to check
  // that the lookup ignores letter case.
  std::ofstream(dir / "tekichu" / (std::string(kDayKey) + "TEKICHU.TXT"), std::ios::binary)
      << Utf8ToCp932(DayHead()) << "\r\n";
  EXPECT_EQ(Clicked(dir.path()).kakoSei.Text(0, 4), "中山");
}

TEST(VenueDayView, AnEntryWithoutADigitKeyReadsNoFile) {
  testing::TempDir dir;
  // The key ends in 'x', so it is not all digits. A file under that key exists and must still not
  // be read.
  WriteDayFile(dir.path(), "2026121306050x", "tekichu.txt", SummaryHead());
  const VenueDayView v = Clicked(dir.path(), "2026年12月13日5回中山4日目" + std::string(18, ' ') + "2026121306050x");
  EXPECT_EQ(v.kakoSei.Text(0, 0), "");
  // text2 still gets the entry's first 20 characters, including the two blanks of the padding.
  EXPECT_EQ(v.races[0].text2, "2026年12月13日5回中山4日目  ");
}

// A file of the venue-day that is there but cannot be read whole (a line of
// NUL bytes, cut mid-line, a folder in its place) leaves its part empty and
// is named with the reason; the other files show as they are. A missing one
// is passed over unnamed.
TEST(VenueDayView, AFileThatCannotBeReadWholeLeavesItsPartEmptyAndIsNamed) {
  const std::string key = kDayKey;
  // One kind of damage per case, applied to one file while the other two stay whole.
  const struct {
    const char* what;
    const char* file;
    const char* reason;  // empty: the file is missing
  } cases[] = {
      {"a NUL line in the hit summary", "tekichu.txt", "NULバイトがあります"},
      {"the group rates cut mid-line", "kaiteki.txt", "最後の行に行末がありません"},
      {"a folder for the results hit record", "lupRCM.txt", "フォルダです"},
      {"the hit summary missing", "tekichu.txt", ""},
  };
  // Each case uses its own TempDir, so damage from one case never reaches the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    WriteDayFile(dir.path(), key, "tekichu.txt", SummaryHead());
    WriteDayFile(dir.path(), key, "kaiteki.txt", {DayHead()});
    WriteDayFile(dir.path(), key, "lupRCM.txt", RecordRace(1, "3歳未勝利", "3歳未勝利", {}, {}));
    const std::filesystem::path damaged = dir / "TEKICHU" / (key + c.file);
    // Reads back the bytes just written so they can be damaged.
    const std::string whole = ReadFileBytes(damaged).value();
    std::filesystem::remove(damaged);
    // Adds a line of eight NUL bytes with its own CR LF. The missing-summary case matches none of
    // these branches, so its file stays removed.
    if (std::string(c.file) == "tekichu.txt" && *c.reason != '\0')
      ASSERT_TRUE(WriteFileBytes(damaged, whole + std::string(8, '\0') + "\r\n"));
    else if (std::string(c.file) == "kaiteki.txt")
      ASSERT_TRUE(WriteFileBytes(damaged, whole.substr(0, whole.size() - 3)));
    else if (std::string(c.file) == "lupRCM.txt")
      std::filesystem::create_directory(damaged);

    const VenueDayView v = Clicked(dir.path());
    const bool named = *c.reason != '\0';
    // An entry is the folder-relative path followed by the reason in full-width brackets. A
    // removed file adds no entry.
    EXPECT_EQ(v.unreadFiles, named ? std::vector<std::string>{"TEKICHU/" + key + c.file + "（" + c.reason + "）"}
                                   : std::vector<std::string>{});
    // Failed is true exactly when a file was named.
    EXPECT_EQ(VenueDayProblems(v).Failed(), named);
    if (named) {
      EXPECT_EQ(VenueDayProblems(v).Text(), "（読めないファイル 1件: TEKICHU/" + key + c.file + "（" + c.reason + "））");
    }
    // Each part shows its file when it was read, and nothing when it was not.
    EXPECT_EQ(v.kakoSei.Text(0, 4), std::string(c.file) == "tekichu.txt" ? "" : "中山");
    EXPECT_EQ(v.tekiKai.Text(0, 4), std::string(c.file) == "kaiteki.txt" ? "" : "中山");
    // Even when lupRCM.txt cannot be read, text2 keeps the day label, just without a race
    // description.
    EXPECT_EQ(v.races[0].text2,
              kDayLabel + (std::string(c.file) == "lupRCM.txt" ? "" : "01R 3歳未勝利ダ1800m  SD=45 晴良"));
  }
}

// ---- Race tabs ----------------------------------------------------------------

std::string Horse(const std::string& rank, const std::string& frame, const std::string& number,
                  const std::string& pop, const std::string& finish) {
  // The fifth field is the rank again, padded to two characters with a leading blank. The fields
  // after the tag are: row rank, frame, horse number, predicted rank, popularity and finish, then
  // sex, age, name, weight, jockey, trainer and four times.
  return Quoted({"HS", rank, frame, number, rank.size() < 2 ? " " + rank : rank, pop, finish, "牡", " 3", "テストホース",
            "57.0", "騎手一郎", "調教師太", "1.52.34", "1.53.10", "37.80", "38.20"});
}

TEST(RaceTabs, DescriptionRunnersAndHitsOfEachRace) {
  testing::TempDir dir;
  // DY and PL lines come before the first race block and add nothing to the tabs.
  std::vector<std::string> lines = {Quoted({"DY", "1", "20261213"}), "\"PL\",\"1\",\"5\",\"中山\",\"4\",\"11\""};
  auto add = [&](const std::vector<std::string>& block) { lines.insert(lines.end(), block.begin(), block.end()); };
  add(RecordRace(1, "3歳未勝利", "3歳未勝利", {Horse("1", "3", " 5", " 1", "12"), Horse("2", "8", "16", "12", " 3")},
                 {Quoted({"AT", "1", "1", "本線1点目 的中", " 5-16", "1230"}), Quoted({"AT", "2", "2", "本線1点目 的中", " 5-16", "450"})}));
  add(RecordRace(2, "ホープフルS", "2歳オープン", {Horse("3", "1", " 1", " 4", " 5")},
                 {Quoted({"AT", "5", "7", "伏兵3点目 的中", " 1→ 2→ 3", "123450"})}));
  WriteDayFile(dir.path(), kDayKey, "lupRCM.txt", lines);
  const VenueDayView v = Clicked(dir.path());

  // Race 1 has the same title and kind and shows that text once. Race 2's differ and are joined,
  // followed by track, distance, "m", two blanks, SD= and the weather.
  EXPECT_EQ(v.races[0].text2, kDayLabel + "01R 3歳未勝利ダ1800m  SD=45 晴良");
  EXPECT_EQ(v.races[1].text2, kDayLabel + "02R ホープフルS2歳オープンダ1800m  SD=45 晴良");
  // Races 3 to 12 have no block, so their text2 is just the day label.
  for (int i = 2; i < 12; ++i) EXPECT_EQ(v.races[static_cast<size_t>(i)].text2, kDayLabel);

  const GridModel& r1 = v.races[0].runners;
  // Column 0 is the frame, two blanks and the horse number zero-padded, so " 5" becomes "05".
  // Ranks are zero-padded too.
  const std::vector<std::string> row1 = {"3  05", "01", "01", "12", "牡", " 3", "テストホース", "57.0", "騎手一郎",
                                         "調教師太", "1.52.34", "1.53.10", "37.80", "38.20"};
  for (int c = 0; c < 14; ++c) EXPECT_EQ(r1.Text(1, c), row1[static_cast<size_t>(c)]) << c;
  // The rank columns share one palette: 1 light yellow, 2 light cyan, 3 light green, 4 light blue,
  // 5 light magenta. Others, such as 12, stay white.
  EXPECT_EQ(r1.Back(1, 1), cell::kLightYellow);
  EXPECT_EQ(r1.Back(1, 2), cell::kLightYellow);
  EXPECT_EQ(r1.Back(1, 3), cell::kWhite);
  EXPECT_EQ(r1.Text(2, 0), "8  16");
  EXPECT_EQ(r1.Back(2, 1), cell::kLightCyan);   // predicted 02
  EXPECT_EQ(r1.Back(2, 2), cell::kWhite);       // popularity 12
  EXPECT_EQ(r1.Back(2, 3), cell::kLightGreen);  // finished 03
  EXPECT_EQ(r1.Back(1, 0), cell::kWhite);
  // The runner grid has rows 1 to 18 for ranks, and rows with no horse stay empty and white.
  for (int r = 3; r <= 18; ++r)
    for (int c = 0; c < 14; ++c) {
      EXPECT_EQ(r1.Text(r, c), "");
      EXPECT_EQ(r1.Back(r, c), cell::kWhite);
    }
  const GridModel& r2 = v.races[1].runners;
  // The row comes from the rank field, not from the horse's order in the file, so the race's only
  // horse sits in row 3.
  EXPECT_EQ(r2.Text(3, 0), "1  01");
  EXPECT_EQ(r2.Back(3, 1), cell::kLightGreen);
  EXPECT_EQ(r2.Back(3, 2), cell::kLightBlue);
  EXPECT_EQ(r2.Back(3, 3), cell::kLightMagenta);

  // An AT line's code picks the row (1 馬連, 2 to 4 ワイド, 5 馬単, 6 ３連複, 7 ３連単). Its first field goes
  // to column 1, the combination to column 2 and the payout to column 3.
  const GridModel& h1 = v.races[0].hits;
  EXPECT_EQ(h1.Text(1, 1), "1");
  EXPECT_EQ(h1.Text(1, 2), " 5-16");
  EXPECT_EQ(h1.Text(1, 3), "1230");
  EXPECT_EQ(h1.Text(2, 1), "2");
  EXPECT_EQ(h1.Text(2, 3), "450");
  EXPECT_EQ(h1.Text(7, 1), "");
  const GridModel& h2 = v.races[1].hits;
  EXPECT_EQ(h2.Text(1, 1), "");
  EXPECT_EQ(h2.Text(7, 1), "5");
  EXPECT_EQ(h2.Text(7, 2), " 1→ 2→ 3");
  EXPECT_EQ(h2.Text(7, 3), "123450");
  // The label column is there on every tab, even when the race has no hits.
  EXPECT_EQ(v.races[2].hits.Text(1, 0), "馬連");
  EXPECT_EQ(v.races[2].hits.Text(1, 1), "");
}

TEST(RaceTabs, HeadingsLabelsAndSizesOnEveryTabEvenWithoutAFile) {
  testing::TempDir dir;
  // No TEKICHU folder exists here at all.
  const VenueDayView v = Clicked(dir.path());
  const std::vector<std::string> headings = {"枠・馬番", "予想順位", "単勝人気", "入線順位", "性別",
                                             "馬齢",     "馬名",     "ハンデKg", "騎手名",   "調教師名",
                                             "推定タイム", "実タイム", "推定上3F", "実上3F"};
  const std::vector<int> widths = {500, 500, 500, 500, 500, 500, 1700, 500, 1000, 1000, 1000, 1000, 1000, 1000};
  const std::vector<std::string> hitHeadings = {"券種", "的中順位", "当たり目", "配当（円）"};
  const std::vector<std::string> labels = {"馬連", "ワイド1", "ワイド2", "ワイド3", "馬単", "３連複", "３連単"};
  for (const RaceTab& tab : v.races) {
    EXPECT_EQ(tab.text2, kDayLabel);
    for (int c = 0; c < 14; ++c) {
      EXPECT_EQ(tab.runners.Text(0, c), headings[static_cast<size_t>(c)]);
      EXPECT_EQ(tab.runners.ColumnWidth(c), widths[static_cast<size_t>(c)]);
    }
    EXPECT_EQ(tab.runners.RowHeight(0), 500);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(tab.hits.Text(0, c), hitHeadings[static_cast<size_t>(c)]);
    for (int r = 1; r <= 7; ++r) EXPECT_EQ(tab.hits.Text(r, 0), labels[static_cast<size_t>(r - 1)]);
    EXPECT_EQ(tab.hits.ColumnWidth(1), 1700);
    EXPECT_EQ(tab.hits.ColumnWidth(2), 1700);
    // The type label column is hidden at width 0, although its labels are written.
    EXPECT_EQ(tab.hits.ColumnWidth(0), 0);
  }
}

TEST(RaceTabs, ThirteenRacesShowTwelveAndOddLinesAreLeftOut) {
  testing::TempDir dir;
  // These lines come before any column line, so neither the horse nor the hit appears.
  std::vector<std::string> lines = {
      // Before the first column line: not shown.
      Horse("1", "1", " 1", " 1", " 1"), Quoted({"AT", "1", "1", "x", " 1- 2", "999"})};
  for (int race = 1; race <= 13; ++race) {
    // Every race's horse has rank 1 except race 13's, which has rank 2. This makes a stray
    // thirteenth race visible in row 2 of tab 12.
    std::vector<std::string> horses = {Horse(race == 13 ? "2" : "1", "2", " 2", "**", "  ")};
    std::vector<std::string> hits;
    if (race == 1) {
      // An empty rank, a rank past 18, a rank that is no number.
      horses.push_back(Quoted({"HS", "", "1", " 9", " 9"}));
      horses.push_back(Quoted({"HS", "19", "1", " 9", "19"}));
      horses.push_back(Quoted({"HS", "x", "1", " 9", " 9"}));
      // Three wide hits, a second 馬連 hit overwriting the first, an empty
      // running number, a code past 7.
      hits = {Quoted({"AT", "1", "1", "", " 1- 2", "500"}), Quoted({"AT", "2", "2", "", " 1- 2", "200"}),
              Quoted({"AT", "3", "3", "", " 1- 3", "300"}), Quoted({"AT", "4", "4", "", " 2- 3", "400"}),
              Quoted({"AT", "6", "1", "", " 1- 4", "900"}), Quoted({"AT", "", "5", "", " 1→ 2", "800"}),
              Quoted({"AT", "9", "8", "", " 1- 2", "100"})};
    }
    const std::vector<std::string> block = RecordRace(race, "", "", horses, hits);
    lines.insert(lines.end(), block.begin(), block.end());
  }
  WriteDayFile(dir.path(), kDayKey, "lupRCM.txt", lines);
  const VenueDayView v = Clicked(dir.path());

  // A race without a title: its type and condition (here empty) once.
  EXPECT_EQ(v.races[11].text2, kDayLabel + "12R ダ1800m  SD=45 晴良");
  const GridModel& g = v.races[0].runners;
  EXPECT_EQ(g.Text(1, 0), "2  02");
  // A popularity of "**" is not a number, so the cell is empty and white, and a blank finish
  // likewise leaves column 3 empty.
  EXPECT_EQ(g.Text(1, 2), "");  // "**": no number, white
  EXPECT_EQ(g.Back(1, 2), cell::kWhite);
  EXPECT_EQ(g.Text(1, 3), "");
  for (int r = 2; r <= 18; ++r) EXPECT_EQ(g.Text(r, 0), "") << r;

  const GridModel& h = v.races[0].hits;
  const std::vector<std::vector<std::string>> hits = {{"6", " 1- 4", "900"}, {"2", " 1- 2", "200"},
                                                      {"3", " 1- 3", "300"}, {"4", " 2- 3", "400"},
                                                      {"", "", ""},          {"", "", ""},
                                                      {"", "", ""}};
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(h.Text(r, c), hits[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]);
  // Each of the twelve tabs shows its own race's rank-1 horse in row 1.
  for (const RaceTab& tab : v.races) EXPECT_EQ(tab.runners.Text(1, 0), "2  02");
  EXPECT_EQ(v.races[11].runners.Text(2, 0), "");  // the thirteenth race's runner
}

TEST(RaceTabs, ANextClickLeavesNothingOfTheVenueDayBefore) {
  testing::TempDir dir;
  WriteDayFile(dir.path(), kDayKey, "lupRCM.txt",
               RecordRace(1, "a", "b", {Horse("1", "3", " 5", " 1", " 1")}, {Quoted({"AT", "1", "1", "", " 1- 2", "500"})}));
  VenueDayView v = Clicked(dir.path());
  ASSERT_EQ(v.races[0].runners.Back(1, 1), cell::kLightYellow);

  const std::string other = std::string("2026年12月12日5回中山3日目") + std::string(18, ' ') + "20261212060503";
  // The other key has no lupRCM.txt, so every tab is rebuilt from nothing: only the new label
  // stays, the text is emptied and the backgrounds go back to white.
  ShowVenueDayResults(v, dir.path(), other);
  EXPECT_EQ(v.races[0].text2, "2026年12月12日5回中山3日目  ");
  EXPECT_EQ(v.races[0].runners.Text(1, 0), "");
  EXPECT_EQ(v.races[0].runners.Back(1, 1), cell::kWhite);
  EXPECT_EQ(v.races[0].hits.Text(1, 3), "");
}

}  // namespace
}  // namespace konshu
