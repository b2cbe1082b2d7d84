/*
 * Tests the PC sheet export in three parts. First, the bet plan: its list widths come from the
 * registered count and the race level. Second, scoring: the plan is scored against the finishing
 * places and the payout record, into race and day totals per bet kind. Third, WritePcSheet: it
 * appends prediction or results blocks to per-venue-day files in TEKICHU, with writes held by
 * `state.startedFiles`. The plan tests re-rank a twelve-horse race; the scoring and sheet tests
 * use the hand-built race.
 */
#include "exports/pc_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "export_race.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using exporttest::PlacesByRank;
using exporttest::Rerank;
using exporttest::SetCountAndLevel;
using sheettest::AddRace;
using sheettest::Cp932Lines;
using sheettest::ReadBytes;

const std::string kRaceA = "2026121405030411";
const std::string kRaceB = "2026121405030412";

std::vector<std::string> PlanLines(const PredictionsState& state) {
  std::vector<std::string> lines;
  // Lines reach the callback one at a time and are gathered as UTF-8, with no file involved.
  WritePcBetPlan(state, [&](std::string_view l) { lines.push_back(Cp932ToUtf8(l)); });
  return lines;
}

TEST(PcBetPlan, WidthsByRegisteredCountAndLevel) {
  struct Case {
    int64_t n, level;
    PcPlanWidths w;
  };
  // For 8 or more runners, level 30 is the last level with the wide widths (7, 6, 8 or 9, 7); from
  // 31 on they narrow. A count of 0 is treated like a large field, and 4 or fewer runners give 4
  // everywhere.
  const Case cases[] = {
      {1, 99, {4, 4, 4, 4}}, {4, 0, {4, 4, 4, 4}}, {5, 50, {5, 5, 5, 5}}, {6, 50, {6, 5, 6, 5}},
      {7, 0, {6, 5, 7, 5}},  {8, 30, {7, 6, 8, 7}}, {8, 31, {6, 5, 8, 6}}, {9, 30, {7, 6, 9, 7}},
      {9, 31, {6, 5, 8, 6}}, {0, 5, {7, 6, 9, 7}},  {0, 31, {6, 5, 8, 6}}, {18, 0, {7, 6, 9, 7}},
  };
  for (const Case& c : cases) {
    const PcPlanWidths w = PcPlanWidthsFor(c.n, c.level);
    EXPECT_EQ(std::make_tuple(w.quinellaTop, w.boxTop, w.formationTop, w.exactaSecond),
              std::make_tuple(c.w.quinellaTop, c.w.boxTop, c.w.formationTop, c.w.exactaSecond))
        << "n " << c.n << " level " << c.level;
  }
}

struct PcPlanTest : ::testing::Test {
  PredictionsState state;
  PcPlanTest() {
    AddRace(state, kRaceA, false);
    // Ranks 1..12 are horses 12, 3, 7, 1, 9, 5, 10, 2, 4, 6, 8, 11.
    Rerank(state, {12, 3, 7, 1, 9, 5, 10, 2, 4, 6, 8, 11});
  }
};

TEST_F(PcPlanTest, FifteenLinesOfAWideAndANarrowPlan) {
  SetCountAndLevel(state, "12", "30");
  // The widths (7, 6, 9, 7) give UF2 ranks 1–7, UBX ranks 1–6, and S1A ranks 3–9, which are horses
  // 7 through 4.
  EXPECT_EQ(PlanLines(state), (std::vector<std::string>{
                                  R"("TF1","12")",
                                  R"("TF2"," 3")",
                                  R"("UF1","12"," 3"," 7")",
                                  R"("UF2","12"," 3"," 7"," 1"," 9"," 5","10")",
                                  R"("UBX","12"," 3"," 7"," 1"," 9"," 5")",
                                  R"("S11","12")",
                                  R"("S12"," 3")",
                                  R"("S1A"," 7"," 1"," 9"," 5","10"," 2"," 4")",
                                  R"("S21"," 3")",
                                  R"("S22"," 7")",
                                  R"("S2A"," 1"," 9"," 5","10"," 2"," 4")",
                                  R"("S31","12")",
                                  R"("S32"," 7")",
                                  R"("S3A"," 1"," 9"," 5","10"," 2"," 4")",
                                  R"("SBX","12"," 3"," 7"," 1"," 9"," 5")",
                              }));
  // Level 31 narrows the widths to (6, 5, 8, 6): UF2 keeps six horses, UBX and SBX five, and S1A
  // ends at rank 8.
  SetCountAndLevel(state, "12", "31");
  const std::vector<std::string> narrow = PlanLines(state);
  EXPECT_EQ(narrow[3], R"("UF2","12"," 3"," 7"," 1"," 9"," 5")");
  EXPECT_EQ(narrow[4], R"("UBX","12"," 3"," 7"," 1"," 9")");
  EXPECT_EQ(narrow[7], R"("S1A"," 7"," 1"," 9"," 5","10"," 2")");
  EXPECT_EQ(narrow[10], R"("S2A"," 1"," 9"," 5","10"," 2")");
  EXPECT_EQ(narrow[14], R"("SBX","12"," 3"," 7"," 1"," 9")");
}

TEST_F(PcPlanTest, LevelsThatAreNoNumberOrOneDigitReadAsTheWidePlan) {
  // With a blank count, none of these levels narrows the plan, so S1A still reaches rank 9.
  for (const char* level : {" 5", "SD", " 0"}) {
    SetCountAndLevel(state, "  ", level);
    EXPECT_EQ(PlanLines(state)[7], R"("S1A"," 7"," 1"," 9"," 5","10"," 2"," 4")") << level;
  }
}

TEST_F(PcPlanTest, SmallFieldsByTheirOwnRows) {
  // Seven runners: UF2 to rank 6, the boxes to 5, the formations to 7.
  SetCountAndLevel(state, " 7", "40");
  std::vector<std::string> lines = PlanLines(state);
  EXPECT_EQ(lines[3], R"("UF2","12"," 3"," 7"," 1"," 9"," 5")");
  EXPECT_EQ(lines[4], R"("UBX","12"," 3"," 7"," 1"," 9")");
  EXPECT_EQ(lines[7], R"("S1A"," 7"," 1"," 9"," 5","10")");
  EXPECT_EQ(lines[13], R"("S3A"," 1"," 9"," 5","10")");
  // Two runners registered: rank 4 still closes every list.
  SetCountAndLevel(state, "02", "40");
  lines = PlanLines(state);
  EXPECT_EQ(lines[3], R"("UF2","12"," 3"," 7"," 1")");
  EXPECT_EQ(lines[7], R"("S1A"," 7"," 1")");
  EXPECT_EQ(lines[10], R"("S2A"," 1")");
}

TEST_F(PcPlanTest, LinesHoldOnlyTheRanksTheRaceHas) {
  // With only three ranks, S1A keeps rank 3 alone, and S2A and S3A are written empty, so there are
  // still 15 lines.
  Rerank(state, {2, 3, 1});
  SetCountAndLevel(state, "03", " 9");
  const std::vector<std::string> lines = PlanLines(state);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[3], R"("UF2"," 2"," 3"," 1")");
  EXPECT_EQ(lines[7], R"("S1A"," 1")");
  EXPECT_EQ(lines[10], R"("S2A")");
  EXPECT_EQ(lines[13], R"("S3A")");
}

// ---- Scoring --------------------------------------------------------------

struct PcScoreTest : ::testing::Test {
  PredictionsState state;
  BetKindTotals totals;
  // The hand-built race: ranks 1-5 are horses 3, 1, 5, 2, 4 and finished
  // 01, 02, 03, 04, **; five registered runners.
  PcScoreTest() { AddRace(state, kRaceA, true); }
  // Returns the race points of kinds 4–10, which are 馬連F through 3連単13 in the hit file's column
  // order.
  std::array<int64_t, 7> Points() {
    std::array<int64_t, 7> p{};
    for (int k = 0; k < 7; ++k) p[static_cast<size_t>(k)] = totals.kinds[static_cast<size_t>(k + 4)].racePoints;
    return p;
  }
  // The member pointer chooses which text to read from every kind.
  std::vector<std::string> Texts(std::string BetKindTotal::*text) {
    std::vector<std::string> out;
    for (const BetKindTotal& k : totals.kinds) out.push_back(Cp932ToUtf8(k.*text));
    return out;
  }
};

TEST_F(PcScoreTest, PointsFollowTheTableOfCountsAndLevels) {
  struct Case {
    const char* registered;
    const char* level;
    std::array<int64_t, 7> points;
  };
  // For count "08", level 25 gives (15, 15, 18, 20) and level 40 gives (12, 10, 15, 10). A blank
  // count with "SD" scores like 16 runners at level 30.
  const Case cases[] = {
      {"03", "40", {6, 6, 9, 4, 12, 6, 6}},        {" 5", "40", {9, 10, 12, 10, 18, 12, 12}},
      {"06", "10", {12, 10, 12, 10, 24, 18, 18}},  {"07", "25", {12, 10, 12, 10, 30, 24, 24}},
      {"08", "25", {15, 15, 18, 20, 36, 30, 30}},  {"08", "40", {12, 10, 15, 10, 36, 30, 30}},
      {"16", "30", {15, 15, 18, 20, 42, 36, 36}},  {"16", "31", {12, 10, 15, 10, 36, 30, 30}},
      {"  ", "SD", {15, 15, 18, 20, 42, 36, 36}},  {"00", "31", {12, 10, 15, 10, 36, 30, 30}},
  };
  for (const Case& c : cases) {
    SetCountAndLevel(state, c.registered, c.level);
    EvaluatePcBetPlan(state, totals);
    EXPECT_EQ(Points(), c.points) << "count \"" << c.registered << "\" level \"" << c.level << "\"";
  }
}

TEST_F(PcScoreTest, HandBuiltRaceHitsAndDayTotalsOverTwoRaces) {
  EvaluatePcBetPlan(state, totals);
  // Kinds 2, 9 and 10 have no hit. The points match the row for five registered runners at level
  // 40.
  EXPECT_EQ(Texts(&BetKindTotal::hitText),
            (std::vector<std::string>{"03", "03", "", "01", " 1- 3", " 1- 3", " 3→ 1", " 1- 3- 5", " 3→ 1→ 5", "", ""}));
  EXPECT_EQ(Texts(&BetKindTotal::payText),
            (std::vector<std::string>{"250", "120", "", "150", "480", "480", "700", "900", "2500", "", ""}));
  EXPECT_EQ(Points(), (std::array<int64_t, 7>{9, 10, 12, 10, 18, 12, 12}));

  // A second race without any hit: the texts clear, the points stay the
  // race's, the day's points grow and its hits and sums stay.
  PlacesByRank(state, {"**", "**", "**", "**", "**"});
  // An empty payout record pays nothing for the second race.
  state.HrRecordBuf = Record(PayoutLayout(), "");
  EvaluatePcBetPlan(state, totals);
  EXPECT_EQ(Texts(&BetKindTotal::hitText), std::vector<std::string>(11, ""));
  EXPECT_EQ(Texts(&BetKindTotal::payText), std::vector<std::string>(11, ""));
  // Race points stay per race while day points add up: 馬連B gives 10 + 10 = 20, and 3連単12 gives 18
  // + 18 = 36.
  EXPECT_EQ(totals[BetKindId::UmarenB].racePoints, 10);
  EXPECT_EQ(totals[BetKindId::UmarenB].dayPoints, 20);
  EXPECT_EQ(totals[BetKindId::Sanrentan12].dayPoints, 36);
  EXPECT_EQ(totals[BetKindId::Tansho1].hitCount, 1);
  EXPECT_EQ(totals[BetKindId::Tansho1].paySum, 250);
  EXPECT_EQ(totals[BetKindId::Sanrentan12].paySum, 2500);
  EXPECT_EQ(totals[BetKindId::Tansho2].hitCount, 0);
}

TEST_F(PcScoreTest, KindRulesOnChosenFinishes) {
  struct Case {
    const char* what;
    const char* registered;
    std::vector<std::string> placesByRank;
    BetKindId kind;
    bool hit;
  };
  // Entry i of `placesByRank` is the finishing place of rank i+1. "bound" is the registered count
  // given with the case.
  const Case cases[] = {
      {"馬連F: ranks 1 and 2 first and second", "05", {"01", "02", "**", "**", "**"}, BetKindId::UmarenF, true},
      {"馬連F: rank 1 and rank 5, bound 5", "05", {"01", "**", "**", "**", "02"}, BetKindId::UmarenF, true},
      {"馬連F: rank 1 and rank 5, bound 4", "04", {"01", "**", "**", "**", "02"}, BetKindId::UmarenF, false},
      {"馬連F: dead heat for first among ranks 1-3", "05", {"01", "**", "01", "**", "**"}, BetKindId::UmarenF, true},
      {"馬連F: three of ranks 1-3 in the first two", "05", {"01", "02", "02", "**", "**"}, BetKindId::UmarenF, false},
      {"馬単F: rank 2 first, rank 1 second", "05", {"02", "01", "**", "**", "**"}, BetKindId::UmatanF, true},
      {"馬単F: rank 1 first, rank 5 second, bound 5", "06", {"01", "**", "**", "**", "02"}, BetKindId::UmatanF, true},
      {"馬単F: dead heat for first", "05", {"01", "01", "**", "**", "**"}, BetKindId::UmatanF, true},
      {"馬単F: winner beyond rank 3", "05", {"02", "**", "**", "01", "**"}, BetKindId::UmatanF, false},
      {"3連単23: ranks 2, 3 third and first, rank 4 second", "05", {"**", "03", "01", "02", "**"},
       BetKindId::Sanrentan23, true},
      {"3連単23: rank 1 second is no candidate", "05", {"02", "03", "01", "**", "**"}, BetKindId::Sanrentan23, false},
      {"3連単13: rank 2 is no candidate", "05", {"01", "03", "02", "**", "**"}, BetKindId::Sanrentan13, false},
      {"3連単13: ranks 1, 3 first and second, rank 5 third", "05", {"01", "**", "02", "**", "03"},
       BetKindId::Sanrentan13, true},
      {"3連単12: two candidates in the needed place", "05", {"01", "02", "03", "03", "**"}, BetKindId::Sanrentan12,
       false},
      {"3連複B: third place beyond the box", "07", {"01", "02", "**", "**", "**", "03"}, BetKindId::SanrenpukuB, false},
  };
  for (const Case& c : cases) {
    // A case with six places needs a sixth ranked horse, horse 6.
    if (c.placesByRank.size() > 5) Rerank(state, {3, 1, 5, 2, 4, 6});
    else Rerank(state, {3, 1, 5, 2, 4});
    SetCountAndLevel(state, c.registered, " 7");
    PlacesByRank(state, c.placesByRank);
    // Each case starts from fresh totals, so its hit count is 0 or 1.
    BetKindTotals fresh;
    EvaluatePcBetPlan(state, fresh);
    EXPECT_EQ(!fresh[c.kind].hitText.empty(), c.hit) << c.what;
    EXPECT_EQ(fresh[c.kind].hitCount, c.hit ? 1 : 0) << c.what;
  }
}

TEST_F(PcScoreTest, RanksBeyondTheRaceAreNotPlacedAndABlankSlotRecordsNoHit) {
  // Nine registered but five ranked: the wide default reaches rank 9.
  SetCountAndLevel(state, "09", "10");
  EvaluatePcBetPlan(state, totals);
  EXPECT_EQ(Cp932ToUtf8(totals[BetKindId::Sanrentan12].hitText), " 3→ 1→ 5");

  // 馬連 without a payout: its count holds, yet nothing is recorded.
  state.HrRecordBuf.Set(PayoutLayout().At("Umaren", 0, "Kumi"), "0000");
  state.HrRecordBuf.Set(PayoutLayout().At("Umaren", 0, "Haito"), "000000000");
  BetKindTotals fresh;
  EvaluatePcBetPlan(state, fresh);
  EXPECT_EQ(fresh[BetKindId::UmarenF].hitText, "");
  EXPECT_EQ(fresh[BetKindId::UmarenF].hitCount, 0);
  EXPECT_EQ(fresh[BetKindId::UmarenF].racePoints, 15);
}

// ---- The sheet and the hit file ---------------------------------------------

struct PcSheetTest : ::testing::Test {
  testing::TempDir dir;
  PredictionsState state;
  // PrepareAppFolder sets up the app folder under `dir` and the state the writer uses.
  PcSheetTest() { sheettest::PrepareAppFolder(dir.path(), state); }
  // The file as the run has it so far.
  std::string File(const std::string& name) { return ReadBytes(state.startedFiles.Current(dir.path() / "TEKICHU" / name)); }
};

std::vector<std::string> PlanOfHandBuiltRace() {
  return {R"("TF1"," 3")",           R"("TF2"," 1")", R"("UF1"," 3"," 1"," 5")",
          R"("UF2"," 3"," 1"," 5"," 2"," 4")", R"("UBX"," 3"," 1"," 5"," 2"," 4")",
          R"("S11"," 3")",           R"("S12"," 1")", R"("S1A"," 5"," 2"," 4")",
          R"("S21"," 1")",           R"("S22"," 5")", R"("S2A"," 2"," 4")",
          R"("S31"," 3")",           R"("S32"," 5")", R"("S3A"," 2"," 4")",
          R"("SBX"," 3"," 1"," 5"," 2"," 4")"};
}

TEST_F(PcSheetTest, PredictionFormAndASecondRaceAppended) {
  AddRace(state, kRaceA, false);
  // Two races of one venue-day share a single DY and PL header, and each race adds its own block.
  WritePcSheet(state, dir.path());
  AddRace(state, kRaceB, false);
  WritePcSheet(state, dir.path());

  std::vector<std::string> block = {
      R"("RC","11","1540","11","","3歳以上","2勝クラス","","芝","1800"," 7","晴良")",
      R"("RR","n","w","馬","予","性","齢","馬名　　　　　　　","負担","騎手名　","推定タイム")",
      R"("HS","1","3"," 3"," 1","牡"," 4","ホースネーム十文字","57.0","騎手太郎","1.47.5")",
      R"("HS","2","1"," 1"," 2","牡"," 4","ホースネーム十文字","57.0","騎手太郎","1.47.5")",
      R"("HS","3","5"," 5"," 3","牡"," 4","ホースネーム十文字","57.0","騎手太郎","1.47.5")",
      R"("HS","4","2"," 2"," 4","牡"," 4","ホースネーム十文字","57.0","騎手太郎","1.47.5")",
      R"("HS","5","4"," 4"," 5","牡"," 4","ホースネーム十文字","57.0","騎手太郎","1.47.5")",
  };
  const std::vector<std::string> plan = PlanOfHandBuiltRace();
  block.insert(block.end(), plan.begin(), plan.end());
  std::vector<std::string> expected = {R"("DY","1","20261214")", R"("PL","1","3","東京","4","11")"};
  expected.insert(expected.end(), block.begin(), block.end());
  // The second block differs only in the race number on its RC line.
  block[0] = R"("RC","12","1540","12","","3歳以上","2勝クラス","","芝","1800"," 7","晴良")";
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(File("20261214050304lupPC.txt"), Cp932Lines(expected));
  // A prediction run writes no hit file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TEKICHU" / "20261214050304tekichuPC.txt"));
}

TEST_F(PcSheetTest, ResultsFormWithItsHitFile) {
  AddRace(state, kRaceA, true);
  WritePcSheet(state, dir.path());

  // The results form writes to its own file and adds result columns. Only its head and its closing
  // plan are compared.
  const std::string sheet = File("20261214050304lupRCMPC.txt");
  std::vector<std::string> head = {
      R"("DY","1","20261214")",
      R"("PL","1","3","東京","4","11")",
      R"("RC","11","1540","11","","3歳以上","2勝クラス","","芝","1800"," 7","晴良","")",
      R"("RR","n","w","馬","予","人","入","性","齢","馬名　　　　　　　","負担","騎手名　","推定タイム","実タイム")",
      R"("HS","1","3"," 3"," 1"," 3"," 1","牡"," 4","ホースネーム十文字","57.0","騎手太郎","1.47.5","1.47.9 ")",
  };
  EXPECT_EQ(sheet.substr(0, Cp932Lines(head).size()), Cp932Lines(head));
  EXPECT_EQ(sheet.substr(sheet.size() - Cp932Lines(PlanOfHandBuiltRace()).size()), Cp932Lines(PlanOfHandBuiltRace()));

  // The hit file starts with a date line and a kind header, then adds a points, hits and payouts
  // row per race.
  const std::vector<std::string> hits = {
      R"("2026年","12月","14日","3回","東京","4日目")",
      R"(" R番号","単勝1","複勝1","単勝2","複勝2","馬連F","馬連B","馬単F","  3連複B","  3連単12","  3連単23","  3連単13")",
      R"("11R点数  ","1","1","1","1",9,10,12,10,18,12,12)",
      R"("  的中目","03","03","","01"," 1- 3"," 1- 3"," 3→ 1"," 1- 3- 5"," 3→ 1→ 5","","")",
      R"("  配当","250","120","","150","480","480","700","900","2500","","")",
  };
  EXPECT_EQ(File("20261214050304tekichuPC.txt"), Cp932Lines(hits));
  // The tallies for the 14-character venue-day key take in the race's payouts.
  EXPECT_EQ(state.tallies.ForKey("20261214050304").betKindTotals[BetKindId::Tansho1].paySum, 250);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TEKICHU" / "20261214050304lupPC.txt"));
}

TEST_F(PcSheetTest, PayoutRecordOfAnotherRaceGivesNoHitLinesAndTheNextRaceAppends) {
  AddRace(state, kRaceA, true);
  // The payout record names race 10 while race 11 is written, so only the header lines appear and
  // no day points are added.
  state.HrRecordBuf.Set("RaceId.RaceNo", "10");
  WritePcSheet(state, dir.path());
  EXPECT_EQ(sheettest::Cp932Lines({R"("2026年","12月","14日","3回","東京","4日目")",
                                   R"(" R番号","単勝1","複勝1","単勝2","複勝2","馬連F","馬連B","馬単F","  3連複B","  3連単12","  3連単23","  3連単13")"}),
            File("20261214050304tekichuPC.txt"));
  EXPECT_EQ(state.tallies.ForKey("20261214050304").betKindTotals[BetKindId::UmarenB].dayPoints, 0);

  AddRace(state, kRaceB, true);
  WritePcSheet(state, dir.path());
  const std::string hits = Cp932ToUtf8(File("20261214050304tekichuPC.txt"));
  // The next race's rows are appended; race 11 never got any.
  EXPECT_NE(hits.find("\"12R点数  \""), std::string::npos);
  EXPECT_EQ(hits.find("\"11R点数  \""), std::string::npos);
}

TEST_F(PcSheetTest, AKeyThatComesBackAppendsAndAnotherDayStartsItsOwnFiles) {
  AddRace(state, kRaceA, false);
  WritePcSheet(state, dir.path());
  // A race of another venue-day comes in between. When the first key comes back, its file is
  // appended to rather than started over.
  AddRace(state, "2026121406050101", false);
  WritePcSheet(state, dir.path());
  AddRace(state, kRaceB, false);
  WritePcSheet(state, dir.path());
  const std::string day = Cp932ToUtf8(File("20261214050304lupPC.txt"));
  EXPECT_EQ(day.rfind("\"DY\""), 0u);
  EXPECT_NE(day.find("\"RC\",\"12\""), std::string::npos);
  const std::string other = Cp932ToUtf8(File("20261214060501lupPC.txt"));
  // Racecourse 06 is not in the code table: an empty, unquoted name.
  EXPECT_EQ(other.substr(0, other.find("\"RC\"")), "\"DY\",\"1\",\"20261214\"\r\n\"PL\",\"1\",\"5\",,\"1\",\"11\"\r\n");
}

TEST_F(PcSheetTest, ARaceIdThatIsNoKeyNamesNoFile) {
  AddRace(state, "2026121405030411", false);
  // A race id containing path characters makes WritePcSheet throw, and nothing is created in
  // TEKICHU.
  state.RaceIds.back() = "20261214../0411x";
  EXPECT_ANY_THROW(WritePcSheet(state, dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "TEKICHU"));
}

}  // namespace
}  // namespace konshu
