/*
 * Checks the race card sheet that WriteRaceCardSheet writes under SHUTSUBAHYO, comparing whole
 * files byte for byte against expected lines written in UTF-8 and turned into CP932 with CRLF
 * ends. A fixture race from sheet_race.h gets per-horse marks and indexes, then each test writes
 * the sheet and reads it back through the run's started-files record. Finished races go to a file
 * ending in mmkRCM.txt with payout, hit and result lines, and unfinished ones go to mmk.txt.
 * Further tests cover how the pair and trio groups depend on the registered runner count, and the
 * hit texts for quinella, wide, exacta and trifecta.
 */
#include "sheets/race_card_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "sheet_race.h"
#include "sheets/day_sheet.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using sheettest::AddRace;
using sheettest::Cp932Lines;
using sheettest::ReadBytes;
using sheettest::SetPayoutSlot;

// Sixteen digits: eight of date, venue 05, meeting 03, Nichiji 04, race 11; sheet file names take
// the first fourteen.
const std::string kRaceA = "2026121405030411";

struct RaceCardTest : ::testing::Test {
  testing::TempDir dir;
  PredictionsState state;
  RaceCardTest() {
    sheettest::PrepareAppFolder(dir.path(), state);
  }
  void AddCardRace(PredictionsState& s, const std::string& id, bool final) {
    AddRace(s, id, final);
    // Index i belongs to horse i, and entries 0 and 5 stay 0; Hs fixes how the sheet shows these
    // values: 60 and 59.99 as 999, 61 as 1016, 5 as 83, 0 as 0.
    const float index[] = {0, 60.0f, 61.0f, 59.99f, 5.0f, 0};
    for (size_t h = 1; h <= 5; ++h) {
      // All five horses get the same marks; each HS line shows only the first four, A to D.
      s.ReliabilityMarks[h] = {"A", "B", "C", "D", "E"};
      s.TotalIndex[h] = index[h];
    }
    // Only horse 1 has an actual value, so in a finished race only its last HS field reads 1016
    // and the others read 0.
    s.HorseActualSoha[1] = 61.0f;
  }
  // The file as the run has it so far.
  std::string File(const std::string& name) {
    return ReadBytes(state.startedFiles.Current(dir.path() / "SHUTSUBAHYO" / name));
  }
};

// Builds a filler line of one group: code, "1", then the value six times for K codes (pairs) and
// seven times otherwise (trios); Seven("K2", "  -  ") has eight fields, as the group test expects.
std::vector<std::string> Seven(const std::string& code, const std::string& v) {
  std::string line = "\"" + code + "\",\"1\"";
  for (int i = 0; i < (code[0] == 'K' ? 6 : 7); ++i) line += ",\"" + v + "\"";
  return {line};
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Expected HS line of horse h in the fixture race; arrival and actual time appear only when final,
// and then the last field is the actual index. Name and jockey are the state's values with the
// last character dropped, so the sheet writes them shortened.
std::string Hs(int h, bool final) {
  const char* rank[] = {"", " 2", " 4", " 1", " 5", " 3"};
  // Horse 4 finished outside the top five ("**" in the fixture), shown as " *".
  const char* arrival[] = {"", " 2", " 4", " 1", " *", " 3"};
  const char* index[] = {"", " 999", "1016", " 999", " 83", " 0"};
  std::string line = "\"HS\",\"" + std::to_string(h) + "\",\"" + std::to_string(h) + "\",\" " + std::to_string(h) +
                     "\",\"" + rank[h] + "\",";
  if (final) line += std::string("\"") + arrival[h] + "\",";
  line += R"("牡"," 4","ホースネーム十文字","57.0","A","B","C","D","騎手太郎","1.47.5",)";
  if (final) line += R"("1.47.9 ",)";
  line += std::string("\"") + index[h] + "\"";
  if (final) line += h == 1 ? R"(,"1016")" : R"(," 0")";
  return line;
}

// PL holds meeting 3, the venue name found for code 05 in the code table, Nichiji 4 and race 11.
const std::vector<std::string> kHead = {R"("DY","1","20261214")", R"("PL","1","3","東京","4","11")"};
// The fixture's first six exacta bets, in rank order, as one pair group.
const std::vector<std::string> kK1 = {R"("K1","1"," 3- 1"," 3- 5"," 1- 5"," 3- 2"," 3- 4"," 1- 2")"};

TEST_F(RaceCardTest, ResultsBlock) {
  AddCardRace(state, kRaceA, true);
  WriteRaceCardSheet(state, dir.path());
  // In a finished race the RC line gains a trailing empty field, the payout lines KK and KS and
  // the hit lines AT and CM follow the pair groups, and S1 lists the trio bets, not the trifecta
  // ones, by rank.
  const auto expected = Concat({
      kHead,
      {R"("RC","11","1540","11","","3歳以上","2勝クラス","","芝","1800"," 7","晴良","")"},
      kK1,
      Seven("K2", "  -  "),
      Seven("K3", "  -  "),
      {
          R"("KK","1"," 3","250","",""," 3","120"," 1","150"," 5","300","","","2-3","400","",""," 1- 3","480","",""," 1- 3","200"," 3- 5","310"," 1- 5","290","","","","")",
          R"("KS","1"," 3- 1","700","","","","","","","","","",""," 1- 3- 5","900","","","","")",
          R"("AT","1","1","本線1 的中"," 1- 3","480")",
          R"("AT","2","2","本線1 的中"," 1- 3","200")",
          R"("AT","3","3","本線2 的中"," 3- 5","310")",
          R"("AT","4","4","本線3 的中"," 1- 5","290")",
          R"("AT","5","5","本線正順的中"," 3- 1","700")",
          R"("AT","6","6","本線1 的中"," 1- 3- 5","900")",
          R"("CM","1","本線1第1順的中 3- 1- 5 2500円")",
      },
      {Hs(1, true), Hs(2, true), Hs(3, true), Hs(4, true), Hs(5, true)},
      {R"("S1","1"," 1- 3- 5"," 1- 2- 3"," 2- 3- 5"," 3- 4- 5"," 1- 2- 5"," 1- 3- 4"," 1- 4- 5")"},
      Seven("S2", "  -  -  "),
      Seven("S3", "  -  -  "),
  });
  EXPECT_EQ(File("20261214050304mmkRCM.txt"), Cp932Lines(expected));
  // Entry 0 is unused; entries 1 to 7 are the labels of the seven trios shown in S1.
  const std::array<std::string, 8> trios = {"", "010305", "010203", "020305", "030405", "010205", "010304", "010405"};
  EXPECT_EQ(state.SheetTrioLine, trios);
}

TEST_F(RaceCardTest, PredictionsBlockAndDayFiles) {
  AddCardRace(state, kRaceA, false);
  WriteRaceCardSheet(state, dir.path());
  // Unfinished: no trailing RC field, no payout or hit lines, and S1 lists the trifecta bets by
  // rank.
  const auto block = Concat({
      {R"("RC","11","1540","11","","3歳以上","2勝クラス","","芝","1800"," 7","晴良")"},
      kK1,
      Seven("K2", "  -  "),
      Seven("K3", "  -  "),
      {Hs(1, false), Hs(2, false), Hs(3, false), Hs(4, false), Hs(5, false)},
      {R"("S1","1"," 3- 1- 5"," 3- 1- 2"," 3- 5- 2"," 3- 5- 4"," 1- 5- 2"," 3- 1- 4"," 1- 5- 4")"},
      Seven("S2", "  -  -  "),
      Seven("S3", "  -  -  "),
  });
  EXPECT_EQ(File("20261214050304mmk.txt"), Cp932Lines(Concat({kHead, block})));
  EXPECT_EQ(state.SheetTrioLine[1], "030105");

  // Keys A, B, A: the file of A keeps its first race and takes the third.
  AddCardRace(state, "2026121406030401", false);
  WriteRaceCardSheet(state, dir.path());
  AddCardRace(state, kRaceA, false);
  WriteRaceCardSheet(state, dir.path());
  // DY and PL are written once per file; the second race of key A adds only its block.
  EXPECT_EQ(File("20261214050304mmk.txt"), Cp932Lines(Concat({kHead, block, block})));
  // 21 bytes: the 19-character DY line plus CRLF.
  EXPECT_EQ(File("20261214060304mmk.txt").substr(0, 21), "\"DY\",\"1\",\"20261214\"\r\n");
  // No finished race was written, so no RCM file exists.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "SHUTSUBAHYO" / "20261214050304mmkRCM.txt"));

  // A scratched horse's empty record (its age is no number) is written with
  // age 0 and does not stop the race's block.
  AddCardRace(state, kRaceA, false);
  state.HorseAge[2] = "  ";
  EXPECT_NO_THROW(WriteRaceCardSheet(state, dir.path()));

  // A failing block (a bet label that is no number) still resets the trios
  // for the race page.
  AddCardRace(state, kRaceA, false);
  // The first exacta label feeds the first pair of K1.
  state.bets.umatanBets[1] = "0x02";
  EXPECT_THROW(WriteRaceCardSheet(state, dir.path()), std::runtime_error);
  // Six spaces, the width of a trio label.
  EXPECT_EQ(state.SheetTrioLine[1], "      ");
}

// Groups by registered count (compared as text), with 18 horses' lists.
TEST(RaceCardGroups, ByRegisteredCount) {
  struct Case {
    std::string registered;
    int pairGroups, trioGroups, firstTrios;
    int trioLineFrom;  // the rank in SheetTrioLine entry 1
  };
  // " 5" is not "05" as text, so it gets the same layout as "16".
  const Case cases[] = {{"16", 3, 3, 7, 15}, {"06", 2, 2, 7, 8}, {"05", 1, 1, 7, 1},
                        {"04", 1, 1, 4, 1},  {" 5", 3, 3, 7, 15}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "SHUTSUBAHYO");
    PredictionsState state;
    AddRace(state, kRaceA, false);
    RaceBets& b = state.bets;
    // 18 horses: 153 pairs (18·17/2) and 816 trios (18·17·16/6).
    b.Reset(18);
    b.umarenBetCount = 153;
    b.sanrenpukuBetCount = 816;
    // Label of exacta rank k is 01 then k mod 100 in two digits, so ranks past 99 still give four
    // digits; rank 7 is 0107.
    for (int k = 1; k <= 153; ++k) b.umatanBets[static_cast<size_t>(k)] = "01" + ZeroPadded(k % 100, 2);
    // Label of trifecta rank k is k in six digits, so SheetTrioLine shows which ranks the sheet
    // took.
    for (int k = 1; k <= 816; ++k) b.sanrentanBets[static_cast<size_t>(k)] = ZeroPadded(k, 6);
    state.HorseRecordBuf.Set(HorseRaceRecordLayout().At("RunRegisteredCount", 0), c.registered);
    WriteRaceCardSheet(state, dir.path());
    const std::vector<std::string> lines =
        SplitLines(ReadBytes(state.startedFiles.Current(dir.path() / "SHUTSUBAHYO" / "20261214050304mmk.txt")));
    // Two head lines, RC, three K groups, five HS lines (the fixture's five horses) and three S
    // groups.
    ASSERT_EQ(lines.size(), 2u + 1 + 3 + 5 + 3) << c.registered;
    for (int g = 0; g < 3; ++g) {
      const std::vector<std::string> k = SplitLine(lines[3 + static_cast<size_t>(g)]);
      ASSERT_EQ(k.size(), 8u);
      EXPECT_EQ(k[7] == "  -  ", g >= c.pairGroups) << c.registered << " K" << g + 1;
      if (g < c.pairGroups) {
        // Group g starts at exacta rank 6g+1: K1 at 1- 1, K2 at 1- 7, K3 at 1-13.
        EXPECT_EQ(k[2], " 1-" + RightChars(" " + std::to_string((6 * g + 1) % 100), 2));
      }
      const std::vector<std::string> s = SplitLine(lines[11 + static_cast<size_t>(g)]);
      ASSERT_EQ(s.size(), 9u);
      // Only S1 can be short, as with four runners, where it shows four trios.
      const int shown = g >= c.trioGroups ? 0 : g == 0 ? c.firstTrios : 7;
      for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s[2 + static_cast<size_t>(i)] == "  -  -  ", i >= shown) << c.registered << " S" << g + 1;
    }
    // Entry 1 is the first trio of S1: rank 15 for 16 runners, rank 8 for 6, rank 1 for 5 or 4;
    // entry 7 is six ranks later.
    EXPECT_EQ(state.SheetTrioLine[1], ZeroPadded(c.trioLineFrom, 6)) << c.registered;
    EXPECT_EQ(state.SheetTrioLine[7], c.firstTrios == 4 ? "      " : ZeroPadded(c.trioLineFrom + 6, 6));
  }
}

// Hit lines of the sheet: the worked example of three placed horses, and
// the trifecta hit texts.
TEST(RaceCardHits, QuinellaWideAndExacta) {
  PredictionsState state;
  AddRace(state, kRaceA, true);
  RaceBets& b = state.bets;
  // Nine horses: 36 pairs (9·8/2).
  b.Reset(9);
  b.umarenBetCount = 36;
  b.sanrenpukuBetCount = 0;
  // Quinella hits sit at ranks 2, 15 and 30.
  b.umarenBets[2] = "0103";
  b.umarenBets[15] = "0102";
  b.umarenBets[30] = "0203";
  b.umatanBets[15] = "0102";
  // A payout record built here instead of OwnPayout, with only quinella, wide and exacta slots.
  Record hr(PayoutLayout(), "");
  hr.Set("RaceId.Year", "2026");
  hr.Set("RaceId.MonthDay", "1214");
  hr.Set("RaceId.VenueCode", "05");
  hr.Set("RaceId.RaceNo", "11");
  SetPayoutSlot(hr, "Umaren", 0, "0102", "000001000", "003");
  SetPayoutSlot(hr, "Wide", 0, "0102", "000000300", "003");
  SetPayoutSlot(hr, "Wide", 1, "0103", "000000400", "004");
  SetPayoutSlot(hr, "Wide", 2, "0203", "000000500", "005");
  SetPayoutSlot(hr, "Umatan", 0, "0102", "000002000", "006");
  state.HrRecordBuf = hr;
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "SHUTSUBAHYO");
  StartRace(state, 0);  // no horse lines: the block's hit lines only
  WriteRaceCardSheet(state, dir.path());
  const std::string text = ReadBytes(state.startedFiles.Current(dir.path() / "SHUTSUBAHYO" / "20261214050304mmkRCM.txt"));
  const std::string at = text.substr(text.find("\"AT\""), text.find("\"CM\"") - text.find("\"AT\""));
  // Rank 15 is labelled 伏兵3 and rank 2 本線2; the wide hit 2-3 at rank 30 gives no line, so AT 4 is
  // absent.
  EXPECT_EQ(at, Cp932Lines({
                    R"("AT","1","1","伏兵3 的中"," 1- 2","1000")",
                    R"("AT","2","2","本線2 的中"," 1- 3","400")",
                    R"("AT","3","3","伏兵3 的中"," 1- 2","300")",
                    R"("AT","5","5","伏兵正順的中"," 1- 2","2000")",
                }));
  // An empty trio list: the result line; its slot 0 is blank.
  const std::string resultLine = Cp932Lines({R"("CM","1"," 円")"});
  EXPECT_EQ(text.substr(text.find("\"CM\""), resultLine.size()), resultLine);
}

TEST(RaceCardHits, TrifectaTexts) {
  struct Case {
    const char* name;
    int place;
    std::string label, slot0, slot1;
    std::vector<std::string> lines;
  };
  // Trifecta rank labels in these cases: 3 is 本線3, 8 準本線1, 9 準本線2, 15 伏兵1, and 22 gives no line.
  // The order number fits the paid order's place among abc, acb, bac, bca, cab, cba of the label's
  // horses: label 120305 is a=12, b=3, c=5, and paid 5-12-3 is cab, the fifth.
  const Case cases[] = {
      {"place 9 order 5", 9, "120305", "051203", "", {R"("CM","1","準本線2第5順 的中 5-12- 3 45600円")"}},
      {"place 8 order 1", 8, "030712", "030712", "", {R"("CM","1","準本線1第1順的中  3- 7-12 45600円")"}},
      {"place 3 order 1", 3, "101112", "101112", "", {R"("CM","1","本線3第1順的中10-11-12 45600円")"}},
      {"place 15 order 2", 15, "010203", "010302", "", {R"("CM","1","伏兵1第2順的中 1- 3- 2 45600円")"}},
      {"place 22", 22, "010203", "010203", "", {}},
      {"slot 0 zeros", 1, "010203", "000000", "", {}},
      {"dead heat", 2, "010203", "010203", "020103",
       {R"("CM","1","本線2第1順的中 1- 2- 3 45600円")", R"("CM","1","本線2第3順的中 2- 1- 3 45600円")"}},
  };
  for (const Case& c : cases) {
    PredictionsState state;
    AddRace(state, kRaceA, true);
    state.bets.Reset(9);
    // 84 trios: every one of 9·8·7/6 for nine horses.
    state.bets.sanrenpukuBetCount = 84;
    state.bets.sanrentanBets[static_cast<size_t>(c.place)] = c.label;
    SetPayoutSlot(state.HrRecordBuf, "Sanrentan", 0, c.slot0.c_str(), "000045600", "0001");
    // Slot 1 is all zeros unless the case has a dead heat.
    SetPayoutSlot(state.HrRecordBuf, "Sanrentan", 1, c.slot1.empty() ? "000000" : c.slot1.c_str(), "000045600",
                  "0002");
    std::string got;
    // Adds CRLF to each line so the result compares with Cp932Lines; a case with no hit gives an
    // empty string.
    WriteSanrentanHitLines(state, [&](std::string_view l) { got += std::string(l) + "\r\n"; });
    EXPECT_EQ(got, Cp932Lines(c.lines)) << c.name;
  }
}

}  // namespace
}  // namespace konshu
