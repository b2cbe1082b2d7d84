/*
 * Tests for the four bet grids of the race display (umaren, umatan, sanren and santan). Each test
 * builds a DisplayFixture and writes bet sort files and odds tables into its KAIME folder, plus
 * one payout record in the week's HR file. It then runs StartRaceDisplay and ShowSelectedRace and
 * reads cells back through GridModel's Text, Back, ColumnWidth and rows. The registered count
 * given to ShowWith sets how many bets a grid has room for. The HitMarks tests check the
 * background colours that mark bets matching the payout's combinations.
 */
#include <gtest/gtest.h>

#include "display_fixture.h"

namespace konshu::testing {
namespace {

// Zero-pads to two digits, so 7 gives "07" and 12 gives "12", the form of one horse number in a
// bet label.
std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Shows the race with a payout record of `id` in the week's file.
RaceDisplayState ShowWith(DisplayFixture& f, RecordBuilder payout, const char* regCount = "18") {
  // The count goes in as raw text, so callers pass two-digit strings such as "05"; the
  // runner-count test builds them with Two.
  payout.Raw("RegisteredCount", regCount);
  f.folder.Write("HRTHISWEEKN.dat", {payout.bytes()});
  // The state is started and then filled for race index 0, the only race the fixture lists.
  RaceDisplayState d = StartRaceDisplay(f.run);
  ShowSelectedRace(f.run, d, 0);
  return d;
}

// The move takes the builder out of the chained call's result instead of copying it.
RecordBuilder PayoutOf(const std::string& id) { return std::move(RecordBuilder::Of("HR", '2').Raw("RaceId", id)); }

TEST(BetGrids, OddsByIndexAndTheOrderColumns) {
  DisplayFixture f;
  f.WriteIndexOdds();
  f.WriteBets("UMARENSORT.dat", {"0307"});
  f.WriteBets("UMATANSORT.dat", {"0703"});
  f.WriteBets("SANRENSORT.dat", {"010512"});
  f.WriteBets("SANRENTANSORT.dat", {"050112", "0A0203"});
  RaceDisplayState d = ShowWith(f, PayoutOf(kId));
  EXPECT_EQ(d.umarenGrid.Text(1, 1), "03-07");
  EXPECT_EQ(d.umarenGrid.Text(1, 2), "6.4");  // line 64
  EXPECT_EQ(d.umatanGrid.Text(1, 1), "07→03");
  EXPECT_EQ(d.umatanGrid.Text(1, 2), "13.6");
  EXPECT_EQ(d.umatanGrid.Text(1, 3), "6.4");
  EXPECT_EQ(d.sanrenGrid.Text(1, 1), "01-05-12");
  EXPECT_EQ(d.sanrenGrid.Text(1, 2), "46.8");  // line 361 + 95 + 12
  EXPECT_EQ(d.santanGrid.Text(1, 1), "05→01→12");
  EXPECT_EQ(d.santanGrid.Text(1, 2), "183.6");
  // Column 4 is the order B→A→C, that is 01→05→12, the same line as the sanren trio.
  EXPECT_EQ(d.santanGrid.Text(1, 4), "46.8");
  EXPECT_EQ(d.santanGrid.Text(1, 7), "435.6");  // C→B→A: 361·12 + 19·1 + 5 = 4356
  // A label whose pieces are not horse numbers: the text as it stands, no odds.
  EXPECT_EQ(d.santanGrid.Text(2, 1), "0A→02→03");
  EXPECT_EQ(d.santanGrid.Text(2, 2), "");

  // The next race without odds files shows 0, not the odds shown before.
  for (const char* n : {"UMARENODDS.dat", "UMATANODDS.dat", "SANRENODDS.dat", "SANRENTANODDS.dat"})
    std::filesystem::remove(f.folder / "KAIME" / (std::string(kKey) + n));
  // The same state and race index are shown again after the four odds files are removed, so this
  // checks that a later call overwrites the cells left by the earlier one.
  ShowSelectedRace(f.run, d, 0);
  EXPECT_EQ(d.umatanGrid.Text(1, 2), "0");
  EXPECT_EQ(d.santanGrid.Text(1, 7), "0");
}

// Every ascending pair and trio of 1..n is written. With n = 18 that is 153 pairs and 816 trios;
// with n = 5 it is 10 of each. The captions, widths and row counts checked below are the same for
// both counts.
TEST(BetGrids, CaptionsGroupsAndRowsByRunnerCount) {
  for (int n : {18, 5}) {
    SCOPED_TRACE(n);
    DisplayFixture f;
    std::vector<std::string> pairs, trios;
    for (int a = 1; a <= n; ++a)
      for (int b = a + 1; b <= n; ++b) {
        pairs.push_back(Two(a) + Two(b));
        for (int c = b + 1; c <= n; ++c) trios.push_back(Two(a) + Two(b) + Two(c));
      }
    f.WriteBets("UMARENSORT.dat", pairs);
    f.WriteBets("SANRENTANSORT.dat", trios);
    RaceDisplayState d = ShowWith(f, PayoutOf(kId), Two(n).c_str());
    const int pairRows = n * (n - 1) / 2, trioRows = n * (n - 1) * (n - 2) / 6;
    // The last ascending pair is (n-1, n), for example "17-18", and the row after it stays empty.
    EXPECT_EQ(d.umarenGrid.Text(pairRows, 1), Two(n - 1) + "-" + Two(n));
    EXPECT_EQ(d.umarenGrid.Text(pairRows + 1, 1), "");
    // No odds files are written, so the odds cell of the last filled row shows "0".
    EXPECT_EQ(d.santanGrid.Text(trioRows, 2), "0");
    EXPECT_EQ(d.santanGrid.Text(trioRows + 1, 1), "");
    EXPECT_EQ(d.umarenGrid.Text(1, 0), "本線　1 点目");
    EXPECT_EQ(d.umatanGrid.Text(12, 0), "準本線 6 点目");
    EXPECT_EQ(d.umarenGrid.Text(18, 0), "伏兵　6 点目");
    EXPECT_EQ(d.umarenGrid.Text(21, 0), "るには本線の");
    EXPECT_EQ(d.sanrenGrid.Text(8, 0), "準本線 1 点目");
    EXPECT_EQ(d.santanGrid.Text(24, 0), "るのは本線の");
    EXPECT_EQ(d.santanGrid.Text(25, 0), "みです。");
    EXPECT_EQ(d.umatanGrid.Text(0, 3), "逆順オッズ");
    EXPECT_EQ(d.santanGrid.Text(0, 0), "３連単");
    EXPECT_EQ(d.santanGrid.Text(0, 7), "第6順Odds");
    EXPECT_EQ(d.umatanGrid.ColumnWidth(1), 1500);
    EXPECT_EQ(d.sanrenGrid.ColumnWidth(0), 1200);
    // The row counts are one header plus 153 or 816 for both values of n, so the grid size does
    // not follow the runner count; only the filled rows do.
    EXPECT_EQ(d.umarenGrid.rows(), 154);
    EXPECT_EQ(d.santanGrid.rows(), 817);
  }
}

TEST(BetGrids, MoreBetsThanTheRoomGetNoRow) {
  DisplayFixture f;
  std::vector<std::string> pairs;
  // With i capped at 18, the labels run 0102 to 0118 and then repeat 0118 twice more, 19 labels in
  // all.
  for (int i = 1; i <= 19; ++i) pairs.push_back("01" + Two(i + 1 > 18 ? 18 : i + 1));
  f.WriteBets("UMARENSORT.dat", pairs);
  RaceDisplayState d = ShowWith(f, PayoutOf(kId), "18");
  // With 18 runners the room is 153, so all 19 labels get rows, duplicates included.
  EXPECT_EQ(d.umarenGrid.Text(19, 0), "買い目として");
  EXPECT_EQ(d.umarenGrid.Text(19, 1), "01-18");
  // With 5 runners the room is 5·4/2 = 10, so the tenth label (0111) fills the last row and the
  // rest get none.
  d = ShowWith(f, PayoutOf(kId), "05");  // room 10
  EXPECT_EQ(d.umarenGrid.Text(10, 1), "01-11");
  EXPECT_EQ(d.umarenGrid.Text(11, 1), "");
}

// The payout pays umaren 03-07 and wide 03-07, 03-05 and 05-07. Umaren rows therefore go green for
// the umaren hit, yellow for wide-only hits and white otherwise. For santan, the colour and the
// order number in the label sit on the column of the order that paid: order n is column n + 1.
TEST(HitMarks, MarkTheBetsThatPaid) {
  struct Cell {
    // A pointer to member, so one table can check cells of all four grids of the same state.
    const GridModel RaceDisplayState::*grid;
    int row, column;
    std::optional<int> colour;
    const char* text;  // nullptr: not checked
  };
  DisplayFixture f;
  f.WriteBets("UMARENSORT.dat", {"0307", "0305", "0507", "0102"});
  f.WriteBets("UMATANSORT.dat", {"0703", "0307", "0102"});
  f.WriteBets("SANRENSORT.dat", {"030712", "010203"});
  f.WriteBets("SANRENTANSORT.dat", {"050112", "120305", "010203"});
  RecordBuilder p = PayoutOf(kId);
  p.Raw("Umaren[0].Kumi", "0307").Raw("Wide[0].Kumi", "0307").Raw("Wide[1].Kumi", "0305").Raw("Wide[2].Kumi", "0507");
  p.Raw("Umatan[0].Kumi", "0307").Raw("Umatan[1].Kumi", "0703");  // dead heat for first
  p.Raw("Sanrenpuku[0].Kumi", "030712");
  p.Raw("Sanrentan[0].Kumi", "010512").Raw("Sanrentan[4].Kumi", "120503");
  const RaceDisplayState d = ShowWith(f, p);
  using S = RaceDisplayState;
  const Cell cells[] = {
      {&S::umarenGrid, 1, 1, kGreen, "03-07"}, {&S::umarenGrid, 1, 2, kGreen, nullptr},
      {&S::umarenGrid, 2, 1, kYellow, nullptr}, {&S::umarenGrid, 2, 2, kYellow, nullptr},
      {&S::umarenGrid, 3, 1, kYellow, nullptr}, {&S::umarenGrid, 4, 1, kWhite, nullptr},
      // 07→03: 逆順 of entry 1, then 正順 of entry 2.
      {&S::umatanGrid, 1, 1, kGreen, "　　正順　　07→03"}, {&S::umatanGrid, 1, 2, kGreen, nullptr},
      {&S::umatanGrid, 1, 3, kMagenta, nullptr},
      {&S::umatanGrid, 2, 1, kMagenta, "　　逆順　　03→07"}, {&S::umatanGrid, 2, 3, kMagenta, nullptr},
      {&S::umatanGrid, 3, 1, kWhite, "01→02"},
      {&S::sanrenGrid, 1, 1, kGreen, "03-07-12"}, {&S::sanrenGrid, 1, 2, kGreen, nullptr},
      {&S::sanrenGrid, 2, 2, kWhite, nullptr},
      {&S::santanGrid, 1, 1, kMagenta, " 第3順05→01→12"}, {&S::santanGrid, 1, 4, kMagenta, nullptr},
      {&S::santanGrid, 1, 2, kWhite, nullptr},
      // 12→05→03 in the fifth entry is A→C→B of the trio 12, 03, 05.
      {&S::santanGrid, 2, 1, kMagenta, " 第2順12→03→05"}, {&S::santanGrid, 2, 3, kMagenta, nullptr},
      {&S::santanGrid, 3, 1, kWhite, "01→02→03"},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    // Selects the grid named by the cell through its pointer to member.
    const GridModel& g = d.*(c.grid);
    EXPECT_EQ(g.Back(c.row, c.column), PaletteColour(c.colour.value_or(kWhite)));
    if (c.text) {
      EXPECT_EQ(g.Text(c.row, c.column), c.text);
    }
  }
}

// Neither id equals kId: one differs in its last digit and one is all blanks. The registered count
// therefore comes from a race record of kId instead of the payout.
TEST(HitMarks, AnotherRacesPayoutMarksNothing) {
  for (const char* id : {"2026121405050802", "                "}) {
    DisplayFixture f;
    f.WriteBets("UMARENSORT.dat", {"0307"});
    RecordBuilder p = PayoutOf(id);
    p.Raw("Umaren[0].Kumi", "0307");
    f.folder.Write("HRTHISWEEKN.dat", {p.bytes()});
    f.folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kId).Raw("RegisteredCount", "18").bytes()});
    RaceDisplayState d = StartRaceDisplay(f.run);
    // The payout is also placed in the state's HR buffer after start, so even a held record of
    // another race leaves the bet unmarked.
    d.HrRecordBuf = p.record();
    ShowSelectedRace(f.run, d, 0);
    EXPECT_EQ(d.umarenGrid.Text(1, 1), "03-07");
    EXPECT_EQ(d.umarenGrid.Back(1, 1), PaletteColour(kWhite));
  }
}

}  // namespace
}  // namespace konshu::testing
