/*
 * Checks the TEKICHU export against whole expected files. Races written in turn are appended to
 * one CP932 file per day and place, with a twi suffix for predictions and twiRCM for results. Each
 * test builds a PredictionsState in a temporary app folder through the sheettest helpers, then
 * calls WriteTwiSheet or WriteTwiHitLines. It compares the bytes that state.startedFiles reports
 * as current. The hit-line tests set payout combination slots by hand, show how bet list places
 * turn into labels such as 本線2 or 伏兵1, and show that the Twi lines match EvaluateHits line for
 * line apart from the third field.
 */
#include "exports/twi_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_race.h"
#include "common/textlines.h"
#include "sheets/hit_evaluation.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using sheettest::AddRace;
using sheettest::Cp932Lines;
using sheettest::ReadBytes;
using sheettest::SetPayoutSlot;

// Races 11 and 12 of the same day, racecourse, meeting and day, so both land in the file named
// 20261214050304.
const std::string kRaceA = "2026121405030411";
const std::string kRaceB = "2026121405030412";

// Each test starts from its own temporary folder and a state prepared for it by PrepareAppFolder,
// so no file from another test reaches the expected bytes.
struct TwiSheetTest : ::testing::Test {
  testing::TempDir dir;
  PredictionsState state;
  TwiSheetTest() { sheettest::PrepareAppFolder(dir.path(), state); }
  // The file as the run has it so far.
  std::string File(const std::string& name) { return ReadBytes(state.startedFiles.Current(dir.path() / "TEKICHU" / name)); }
};

// The day line and the place line open the file once; the second race of the day does not repeat
// them.
const char* const kHeadLines[] = {R"("DY","1","20261214")", R"("PL","1","3","東京","4","11")"};

TEST_F(TwiSheetTest, PredictionFormOfTwoRaces) {
  AddRace(state, kRaceA, false);
  // Writing after each AddRace appends that race's block to the same day file rather than starting
  // a new one.
  WriteTwiSheet(state, dir.path());
  AddRace(state, kRaceB, false);
  state.RaceInfo.back()[kInfoRaceTitle] = Utf8ToCp932("有馬記念");
  // Run track code 51 on the first horse record turns the second race's last header into 推定平1F
  // instead of 推定上3F.
  state.HorseRecordBuf.Set(HorseRaceRecordLayout().At("RunTrackCode", 0), "51");  // hurdle
  // In the prediction form the trainer column keeps three characters, so 五文字調教 becomes 五文字.
  state.HorseTrainer[3] = Utf8ToCp932("五文字調教");
  WriteTwiSheet(state, dir.path());

  // r fills both the running number and the predicted-rank column, and h fills the frame and horse
  // number, so hs(1, 3, ...) reads horse 3 ranked first.
  auto hs = [](int r, int h, const char* trainer) {
    return "\"HS\",\"" + std::to_string(r) + "\",\"" + std::to_string(h) + "\",\" " + std::to_string(h) + "\",\" " +
           std::to_string(r) + R"(","牡"," 4","ホースネーム十文字","57.0","騎手太郎",")" + trainer +
           R"(","1.47.5","34.5")";
  };
  // Runners come in predicted-rank order, not horse-number order: ranks 1 to 5 belong to horses 3,
  // 1, 5, 2 and 4.
  const std::vector<std::string> expected = {
      kHeadLines[0],
      kHeadLines[1],
      R"("RC","11","1540","11","","3歳以上2勝クラス","3歳以上2勝クラス","","芝","1800"," 7","晴良")",
      R"("RR","連番","枠番","馬番","予順","性","齢","馬名　　　　　　　","負担","騎手名　","調教師名","推定タイム","推定上3F")",
      hs(1, 3, "調教師"),
      hs(2, 1, "調教師"),
      hs(3, 5, "調教師"),
      hs(4, 2, "調教師"),
      hs(5, 4, "調教師"),
      R"("RC","12","1540","12","","有馬記念","3歳以上2勝クラス","","芝","1800"," 7","晴良")",
      R"("RR","連番","枠番","馬番","予順","性","齢","馬名　　　　　　　","負担","騎手名　","調教師名","推定タイム","推定平1F")",
      hs(1, 3, "五文字"),
      hs(2, 1, "調教師"),
      hs(3, 5, "調教師"),
      hs(4, 2, "調教師"),
      hs(5, 4, "調教師"),
  };
  EXPECT_EQ(File("20261214050304twi.txt"), Cp932Lines(expected));
}

TEST_F(TwiSheetTest, ResultsFormWithHitAndPayoutLines) {
  AddRace(state, kRaceA, true);
  // Horses 1 and 2 share rank 2; rank 4 is held by none.
  state.PredictedRank[2] = " 2";
  // In the results form the trainer column keeps four characters, so 五文字調教 becomes 五文字調.
  state.HorseTrainer[3] = Utf8ToCp932("五文字調教");
  WriteTwiSheet(state, dir.path());

  // rank is the predicted rank, pop the popularity and arrival the finishing order; the results
  // form also puts an actual time and an actual last-3F column after each estimate.
  auto hs = [](int r, int h, const char* rank, const char* pop, const char* arrival, const char* trainer) {
    return "\"HS\",\"" + std::to_string(r) + "\",\"" + std::to_string(h) + "\",\" " + std::to_string(h) + "\",\"" +
           rank + "\",\"" + pop + "\",\"" + arrival + R"(","牡"," 4","ホースネーム十文字","57.0","騎手太郎",")" +
           trainer + R"(","1.47.5","1.47.9 ","34.5","34.9 ")";
  };
  // The tied horses 1 and 2 both get running number 2 and are listed in horse-number order, and
  // the next line jumps to 5; the hit lines follow the runners, numbered from 1 across all bet
  // kinds.
  const std::vector<std::string> expected = {
      kHeadLines[0],
      kHeadLines[1],
      R"("RC","11","1540","11","","3歳以上2勝クラス","3歳以上2勝クラス","","芝","1800"," 7","晴良")",
      R"("RR","連番","枠番","馬番","予順","人気","入線","性","齢","馬名　　　　　　　","負担","騎手名　","調教師名","推定タイム","実タイム","推定上3F","実上3F")",
      hs(1, 3, " 1", " 3", " 1", "五文字調"),
      hs(2, 1, " 2", " 5", " 2", "調教師四"),
      hs(2, 2, " 2", " 4", " 4", "調教師四"),
      hs(3, 5, " 3", " 1", " 3", "調教師四"),
      hs(5, 4, " 5", " 2", " *", "調教師四"),
      R"("AT","1","馬連","本線1点目 的中"," 1- 3","480")",
      R"("AT","2","ワイド","本線1点目 的中"," 1- 3","200")",
      R"("AT","3","ワイド","本線2点目 的中"," 3- 5","310")",
      R"("AT","4","ワイド","本線3点目 的中"," 1- 5","290")",
      R"("AT","5","馬単","本線1正順 的中"," 3→ 1","700")",
      R"("AT","6","3連複","本線1点目 的中"," 1- 3- 5","900")",
      R"("AT","7","3連単","本線1第1順 的中"," 3→ 1→ 5","2500")",
  };
  std::vector<std::string> all = expected;
  // The payout lines that OwnPayoutLines gives close the race's block, after the hit lines.
  for (const std::string& line : sheettest::OwnPayoutLines()) all.push_back(line);
  EXPECT_EQ(File("20261214050304twiRCM.txt"), Cp932Lines(all));
}

TEST_F(TwiSheetTest, NoResultLinesForAnotherRacesPayoutOrWithoutTrifecta) {
  AddRace(state, kRaceA, true);
  // A payout record dated the 13th belongs to another race, so this race gets neither hit lines
  // nor KK lines.
  state.HrRecordBuf.Set("RaceId.MonthDay", "1213");
  WriteTwiSheet(state, dir.path());
  const std::string first = Cp932ToUtf8(File("20261214050304twiRCM.txt"));
  EXPECT_EQ(first.find("\"AT\""), std::string::npos);
  EXPECT_EQ(first.find("\"KK\""), std::string::npos);

  AddRace(state, kRaceB, true);
  // A trifecta first entry of zeros leaves no KS line numbered 3 and no trifecta hit line, while
  // the zeroed second win entry still shows on the KK line.
  SetPayoutSlot(state.HrRecordBuf, "Sanrentan", 0, "000000", "000000000", "0000");
  SetPayoutSlot(state.HrRecordBuf, "Tansho", 1, "00", "000000000", "00");
  WriteTwiSheet(state, dir.path());
  const std::string both = Cp932ToUtf8(File("20261214050304twiRCM.txt"));
  EXPECT_EQ(both.find("\"KS\",\"3\""), std::string::npos);
  EXPECT_EQ(both.find("3連単"), std::string::npos);
  // An entry of zeros, next to a blank one.
  EXPECT_NE(both.find(R"("KK","1"," 3","250"," 0","0")"), std::string::npos);
  // The second race's block still follows in the same file.
  EXPECT_NE(both.find("\"RC\",\"12\""), std::string::npos);
}

// The hit lines alone, for one race of the hand-built state.
std::vector<std::string> HitLines(const PredictionsState& state) {
  std::vector<std::string> lines;
  WriteTwiHitLines(state, [&](std::string_view l) { lines.push_back(Cp932ToUtf8(l)); });
  return lines;
}

TEST_F(TwiSheetTest, HitNumbersCountMatchesBeyondTheGroups) {
  AddRace(state, kRaceA, true);
  Record& hr = state.HrRecordBuf;
  hr = sheettest::OwnPayout(kRaceA);
  // Only the quinella at list place 40 and a wide at place 3.
  for (const char* kind : {"Umaren", "Wide", "Umatan", "Sanrenpuku", "Sanrentan"})
    for (int s = 0; s < 3; ++s) hr.Set(PayoutLayout().At(kind, s, "Kumi"), std::string(kind[0] == 'S' ? 6 : 4, ' '));
  // Place 40 lies past umarenBetCount, beyond every labelled group: it matches and uses up hit
  // number 1 but writes no line, so the wide hit is numbered 2.
  state.bets.umarenBets.resize(41);
  state.bets.umatanBets.resize(41);
  state.bets.umarenBets[40] = "0717";
  state.bets.umarenBetCount = 40;
  hr.Set(PayoutLayout().At("Umaren", 0, "Kumi"), "0717");
  // Wide 01-05 is reported as the third main-line pick, 本線3点目.
  hr.Set(PayoutLayout().At("Wide", 0, "Kumi"), "0105");
  EXPECT_EQ(HitLines(state), (std::vector<std::string>{R"("AT","2","ワイド","本線3点目 的中"," 1- 5","200")"}));
}

TEST_F(TwiSheetTest, LabelsOfGroupsOrdersAndTheReversedExacta) {
  AddRace(state, kRaceA, true);
  Record& hr = state.HrRecordBuf;
  // Blanks the three combination slots of each multi-horse kind, six spaces for the two trio kinds
  // and four for the pairs, so only the slots set below can match.
  for (const char* kind : {"Umaren", "Wide", "Umatan", "Sanrenpuku", "Sanrentan"})
    for (int s = 0; s < 3; ++s) hr.Set(PayoutLayout().At(kind, s, "Kumi"), std::string(kind[0] == 'S' ? 6 : 4, ' '));
  RaceBets& b = state.bets;
  b.umarenBets.resize(16);
  b.umatanBets.resize(16);
  b.sanrenpukuBets.resize(16);
  b.sanrentanBets.resize(16);
  // With 15 as the count, list places 2, 8 and 15 fall in 本線2, 準本線2 and 伏兵1.
  b.umarenBetCount = 15;
  b.sanrenpukuBetCount = 15;
  b.umatanBets[2] = "0503";              // horse 5 rated better
  b.umarenBets[8] = "0408";              // 準本線2
  b.sanrentanBets[2] = "010203";         // 本線2: order 4 is 02 03 01
  b.sanrentanBets[9] = "040506";         // 準本線2: order 4 is 05 06 04
  b.sanrenpukuBets[15] = "070809";       // 伏兵1
  // The exacta pays 3→5 while the bet is 5→3, so the line reads 逆順 and shows the paid order;
  // amounts lose their leading zeros, so 000001000 becomes 1000.
  SetPayoutSlot(hr, "Umatan", 0, "0305", "000001000", "003");
  SetPayoutSlot(hr, "Umaren", 0, "0408", "000000900", "004");
  SetPayoutSlot(hr, "Sanrenpuku", 0, "070809", "000003000", "010");
  // Each trifecta hit names the arrangement that matched, here the fourth order of each bet's
  // three horses.
  SetPayoutSlot(hr, "Sanrentan", 0, "020301", "000005000", "0020");
  SetPayoutSlot(hr, "Sanrentan", 1, "050604", "000006000", "0030");
  EXPECT_EQ(HitLines(state), (std::vector<std::string>{
                                 R"("AT","1","馬連","準本線2点目 的中"," 4- 8","900")",
                                 R"("AT","2","馬単","本線2逆順 的中"," 3→ 5","1000")",
                                 R"("AT","3","3連複","伏兵1点目 的中"," 7- 8- 9","3000")",
                                 R"("AT","4","3連単","本線2第4順的中 "," 2→ 3→ 1","5000")",
                                 R"("AT","5","3連単","準本線2第4順 的中"," 5→ 6→ 4","6000")",
                             }));
  // A first trifecta entry of "000000" ends every place's trifecta entries.
  SetPayoutSlot(hr, "Sanrentan", 0, "000000", "000000000", "0000");
  // Three lines remain: the quinella, the exacta and the trio.
  EXPECT_EQ(HitLines(state).size(), 3u);
}

TEST_F(TwiSheetTest, HitLinesMatchTheHitRecordsButForTheKindField) {
  AddRace(state, kRaceA, true);
  std::vector<std::string> record;
  HitSummary summary;
  HitTally tally;
  // EvaluateHits fills a summary and tally of its own; the Twi writer is handed only the state.
  EvaluateHits(state.bets, state.HrRecordBuf, [&](std::string_view l) { record.push_back(std::string(l)); }, summary,
               tally);
  std::vector<std::string> twi;
  WriteTwiHitLines(state, [&](std::string_view l) { twi.push_back(std::string(l)); });
  ASSERT_EQ(twi.size(), record.size());
  for (size_t i = 0; i < twi.size(); ++i) {
    std::vector<std::string> a = SplitLine(record[i]), b = SplitLine(twi[i]);
    // Field 2 holds the kind and differs between the two writers, so it is blanked on both sides
    // before the comparison.
    a[2] = b[2] = "";
    EXPECT_EQ(a, b) << i;
  }
  // Twi touches neither the summary nor the tally.
  EXPECT_EQ(state.hitSummary.umaren.label, std::string(10, ' '));
  EXPECT_EQ(state.tallies.ForKey("20261214050304").hitTally.umaren.honsenHits, 0);
}

}  // namespace
}  // namespace konshu
