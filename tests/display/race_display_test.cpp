/*
 * Exercises the race display against a fixture folder: StartRaceDisplay builds the state, and each
 * ShowSelectedRace call shows one race of the list into it. The tests check which payout file
 * feeds the bet odds and the status colour, and what the record buffer holds after a scan. They
 * also check the header text and the race key list written, the clearing of old ranks, and what a
 * bad key or a race without horses shows. The last test checks how ShowPayouts lays out each kind
 * of payout in the grid.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "common/folderlistings.h"

namespace konshu::testing {
namespace {

// A payout record of race kId with one paid win entry. Its RegisteredCount is what the display
// passes as BetRunnerCount, so each call can be told by its count.
std::string Payout(const std::string& regCount, const std::string& winner) {
  return RecordBuilder::Of("HR", '2')
      .Raw("RaceId", kId)
      .Raw("RegisteredCount", regCount)
      .Raw("Tansho[0].Umaban", winner)
      .Raw("Tansho[0].Haito", "000000210")
      .Raw("Tansho[0].Ninki", "01")
      .bytes();
}

// A race record with sixteen runners. A kind '2' card adds its 16 to the counts ahead of any
// payout file; a kind '7' one does not.
std::string Card(char kind, const std::string& id = kId) {
  return RaceRecord(kind, id).Raw("RegisteredCount", "16").bytes();
}

struct SourceCase {
  const char* name;
  char raceKind;         // data kind of the race record
  int16_t resultsFinal;
  bool inRealTime;       // a payout record of the race in HRRIALTIME.dat
  bool inWeek;           // ... in HRTHISWEEKN.dat
  std::vector<int> runnerCounts;  // BetRunnerCount of each ShowBetOdds call
  const char* winner;    // 単勝 cell, "" when no payouts were shown
  bool yellow;
};

TEST(PayoutSource, ChoosesTheFileByTheCardsAndTheResults) {
  // A kind '7' race goes straight to the week file. A kind '2' card is shown with its own 16
  // runners first, then from the real-time file when ResultsFinal is 0 (the week file is not read
  // even when it holds a match), or from the week file when it is 1. Only the real-time source
  // turns Text1Back yellow.
  const SourceCase cases[] = {
      {"results in, week file", '7', 1, false, true, {12}, "03", false},
      {"cards, real-time record", '2', 0, true, true, {16, 11}, "05", true},
      {"cards, no real-time record", '2', 0, false, true, {16}, "", false},
      {"cards, final results, week file", '2', 1, false, true, {16, 12}, "03", false},
      {"results in, no record", '7', 1, false, false, {}, "", false},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case, so no file of an earlier case is read.
    DisplayFixture f;
    f.run.ResultsFinal = c.resultsFinal;
    f.folder.Write("RATHISWEEKNNEW.dat", {Card(c.raceKind)});
    if (c.inRealTime) f.folder.Write("HRRIALTIME.dat", {Payout("11", "05")});
    if (c.inWeek) f.folder.Write("HRTHISWEEKN.dat", {Payout("12", "03")});
    RaceDisplayState d = StartRaceDisplay(f.run);
    ShowSelectedRace(f.run, d, 0);
    EXPECT_EQ(d.betRunnerCounts, c.runnerCounts);
    EXPECT_EQ(d.payoutGrid.Text(1, 1), c.winner);
    // Column 0 keeps its caption even when no payout was shown.
    EXPECT_EQ(d.payoutGrid.Text(1, 0), "単勝");
    EXPECT_EQ(d.Text1Back, PaletteColour(c.yellow ? kYellow : kGreen));
  }
}

TEST(PayoutSource, ActsOnEveryMatchInFileOrderAndKeepsBetGridsWithoutOne) {
  DisplayFixture f;
  // Both records match the race, so each gives a ShowBetOdds call in file order, and the grid ends
  // with the second one's winner.
  f.folder.Write("HRTHISWEEKN.dat", {Payout("12", "03"), Payout("10", "07")});
  f.WriteBets("UMARENSORT.dat", {"0307"});
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  EXPECT_EQ(d.betRunnerCounts, (std::vector<int>{12, 10}));
  EXPECT_EQ(d.payoutGrid.Text(1, 1), "07");
  EXPECT_EQ(d.umarenGrid.Text(1, 1), "03-07");

  // No payout record of the race now: the bet grids keep what they showed,
  // the payout grid shows its captions only.
  f.folder.Write("HRTHISWEEKN.dat", {});
  ShowSelectedRace(f.run, d, 0);
  // The second showing makes no ShowBetOdds call.
  EXPECT_EQ(d.showBetOddsCalls, 0);
  EXPECT_EQ(d.umarenGrid.Text(1, 1), "03-07");
  EXPECT_EQ(d.payoutGrid.Text(1, 1), "");
  EXPECT_EQ(d.payoutGrid.Text(0, 2), "配当(円)");
}

// A scan reads to the end of the file and leaves its last record in the
// buffer; a partial last record counts when it holds at least half a record
// (719 bytes: 360 do, 359 do not) and reads padded with blanks.
TEST(PayoutSource, LeavesTheLastRecordOfTheScanInTheBuffer) {
  // A payout record of another race, so it never adds to the counts. Its key is the id's first ten
  // digits and last two: 2026121406 + 03 = 202612140603.
  const std::string other =
      RecordBuilder::Of("HR", '2').Raw("RaceId", "2026121406050803").Raw("RegisteredCount", "09").bytes();
  // With 360 bytes the cut record is the last one read, so the buffer carries its key. With 359 it
  // is dropped and the buffer keeps the race's own record.
  for (const auto& [cut, lastKey] : {std::pair<size_t, const char*>{360, "202612140603"}, {359, kKey}}) {
    SCOPED_TRACE(cut);
    DisplayFixture f;
    ASSERT_TRUE(WriteFileBytes(f.folder / "HRTHISWEEKN.dat", Payout("12", "03") + other.substr(0, cut)));
    RaceDisplayState d = StartRaceDisplay(f.run);
    ShowSelectedRace(f.run, d, 0);
    EXPECT_EQ(d.betRunnerCounts, (std::vector<int>{12}));
    EXPECT_EQ(d.payoutGrid.Text(1, 1), "03");
    EXPECT_EQ(RaceKeyOf(d.HrRecordBuf), lastKey);
    // Either way the buffer holds one full 719-byte record.
    ASSERT_EQ(d.HrRecordBuf.bytes().size(), 719u);
    if (cut == 360) {
      EXPECT_EQ(d.HrRecordBuf.bytes().substr(360), std::string(359, ' '));
    }
  }
}

TEST(SelectedRace, WritesTheHeaderAndTheRaceKeyList) {
  DisplayFixture f;
  f.folder.Write("RATHISWEEKNNEW.dat",
                 {Card('2'), Card('7', "2026121405050802"), Card('2', "2026121406050803")});
  RaceDisplayState d = StartRaceDisplay(f.run);
  EXPECT_EQ(d.Text1, "Text1");
  ShowSelectedRace(f.run, d, 0);
  EXPECT_EQ(d.Text1, "01R 202612140501T1600m SD= 7 ");
  // The kind '7' card, key 202612140502, is left out. The kind '2' keys follow in file order, each
  // quoted and ended by CRLF.
  EXPECT_EQ(f.folder.Read("RACETHISWEEKN.dat"), "\"202612140501\"\r\n\"202612140603\"\r\n");
}

TEST(SelectedRace, EmptiesTheRanksBeforeReadingTheSortFile) {
  DisplayFixture f;
  f.run.PredictedRank[3] = " 9";
  f.WriteRanks({" 2", " 1"});
  f.WriteHorses({HorseBuilder(1), HorseBuilder(2), HorseBuilder(3)});
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  EXPECT_EQ(f.run.HorseCount, 3);
  // The sort file's ranks are shown as two digits, " 2" as "02".
  EXPECT_EQ(d.factorGrid.Text(1, 2), "02");
  EXPECT_EQ(d.factorGrid.Text(2, 2), "01");
  // The third horse shows no rank despite the " 9" set before, so the old ranks are cleared before
  // the two of the sort file are read.
  EXPECT_EQ(d.factorGrid.Text(3, 2), "");
  EXPECT_EQ(d.factorGrid.Back(3, 2), PaletteColour(kWhite));
  EXPECT_EQ(d.chart.positions, 3);
  EXPECT_FALSE(d.chart.values[0][2].has_value());
}

TEST(SelectedRace, AKeyThatIsNotTwelveDigitsShowsTheHeaderOnly) {
  DisplayFixture f;
  f.WriteHorses({HorseBuilder(1)});
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  EXPECT_FALSE(d.factorGrid.Text(1, 0).empty());
  // Removing the key list first shows that the bad key writes no new one.
  std::filesystem::remove(f.folder / "RACETHISWEEKN.dat");
  // The text after "01R " is not twelve digits, so only the header is shown: a blank factor grid
  // and no chart positions.
  f.run.List1Items[0] = "01R ../../x/0501";
  ShowSelectedRace(f.run, d, 0);
  EXPECT_EQ(d.factorGrid.Text(1, 0), "");
  EXPECT_EQ(d.chart.positions, 0);
  EXPECT_FALSE(std::filesystem::exists(f.folder / "RACETHISWEEKN.dat"));
}

TEST(SelectedRace, NoHorsesLeavesTheKeyInBothCorners) {
  DisplayFixture f;
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  // With no horse file the key stays in the top-left cell of both grids, and no race file is made
  // for it.
  EXPECT_EQ(d.factorGrid.Text(0, 0), kKey);
  EXPECT_EQ(d.residualGrid.Text(0, 0), kKey);
  EXPECT_FALSE(std::filesystem::exists(ResolveInFolder(f.folder.path(), RaceFileName(kKey))));
}

TEST(PayoutGrid, ShowsEachEntryThatPaid) {
  GridModel g(10, 22);
  const Record rec = RecordBuilder::Of("HR", '2')
                         .Raw("Tansho[0].Umaban", "03").Raw("Tansho[0].Haito", "000000210").Raw("Tansho[0].Ninki", "01")
                         .Raw("Tansho[1].Umaban", "07").Raw("Tansho[1].Haito", "000000150").Raw("Tansho[1].Ninki", "02")
                         .Raw("Fukusho[1].Umaban", "05").Raw("Fukusho[1].Haito", "000000120").Raw("Fukusho[1].Ninki", "03")
                         .Raw("Wakuren[0].Kumi", "35").Raw("Wakuren[0].Haito", "000000000")
                         .Raw("Wakuren[1].Kumi", "36").Raw("Wakuren[1].Haito", "000000990").Raw("Wakuren[1].Ninki", "04")
                         .Raw("Umaren[0].Kumi", "0307").Raw("Umaren[0].Haito", "000012340").Raw("Umaren[0].Ninki", "012")
                         .Raw("Wide[6].Kumi", "0512").Raw("Wide[6].Haito", "000000500").Raw("Wide[6].Ninki", "007")
                         .Raw("Umatan[0].Kumi", "0307").Raw("Umatan[0].Haito", "000000800").Raw("Umatan[0].Ninki", "005")
                         .Raw("Sanrenpuku[0].Kumi", "030712").Raw("Sanrenpuku[0].Haito", "000001000")
                         .Raw("Sanrenpuku[0].Ninki", "009")
                         .Raw("Sanrentan[0].Kumi", "070312").Raw("Sanrentan[0].Haito", "000050000")
                         .Raw("Sanrentan[0].Ninki", "0123")
                         .record();
  // The captions go in first; row 0 and column 0 keep them after ShowPayouts writes the entries.
  WritePayoutCaptions(g);
  ShowPayouts(g, rec);
  // Each kind has its own row, from 1 for the win to 8 for the trifecta. Entry k fills columns
  // 1+3k to 3+3k, so Wide[6] lands at 19 and 21. Wakuren[0], with a zero payout, stays blank.
  // Payouts and popularities lose their leading zeros ("0123" shows as "123"). Horse numbers are
  // split in twos and joined by "-", or by "→" in rows 6 and 8, while the frame pair "36" shows as
  // "3-6".
  const std::vector<std::tuple<int, int, std::string>> expected = {
      {1, 1, "03"}, {1, 2, "210"}, {1, 3, "1"}, {1, 4, "07"}, {1, 6, "2"},
      {2, 1, ""}, {2, 4, "05"}, {2, 5, "120"},
      {3, 1, ""}, {3, 3, ""}, {3, 4, "3-6"}, {3, 5, "990"},
      {4, 1, "03-07"}, {4, 2, "12340"}, {4, 3, "12"},
      {5, 19, "05-12"}, {5, 21, "7"},
      {6, 1, "03→07"}, {7, 1, "03-07-12"}, {7, 3, "9"},
      {8, 1, "07→03→12"}, {8, 2, "50000"}, {8, 3, "123"},
      {0, 0, "券種"}, {0, 13, "当り目"}, {0, 15, "人気"}, {0, 16, ""}, {7, 0, "３連複"}};
  for (const auto& [r, c, text] : expected) EXPECT_EQ(g.Text(r, c), text) << r << "," << c;
  EXPECT_EQ(g.ColumnWidth(1), 1200);
}

}  // namespace
}  // namespace konshu::testing
