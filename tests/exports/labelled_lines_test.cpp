/*
 * Tests the writers that turn a race's bet lists and rank order into labelled CSV lines of a
 * sheet. Written runs a writer on a fresh temporary file and reads it back from CP932 as UTF-8.
 * The fixture fills four bet lists with 25 entries each. The registered-count text decides how
 * many pairs and trios are written, and the race number decides the trio order. The rank-group
 * tests instead re-rank the race and set finishing places per rank.
 */
#include "exports/labelled_lines.h"

#include <gtest/gtest.h>

#include <functional>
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

// The lines a writer appends to a sheet, as UTF-8.
std::vector<std::string> Written(const PredictionsState& state,
                                 const std::function<void(const PredictionsState&, LineWriter&)>& writer) {
  // Each call uses its own folder, so writers never see each other's output.
  testing::TempDir dir;
  const auto file = dir / "sheet.txt";
  {
    LineWriter out(file, LineWriter::Mode::Truncate);
    // The inner scope destroys the LineWriter before the file is read back.
    writer(state, out);
  }
  std::vector<std::string> read, lines;
  (void)ReadLines(file, read);  // none when not written
  for (const std::string& l : read) lines.push_back(Cp932ToUtf8(l));
  return lines;
}

// Two-digit horse number: 7 gives "07", 12 gives "12".
std::string Two(int h) { return (h < 10 ? "0" : "") + std::to_string(h); }

// A race of 18 horses whose lists hold 25 pairs and 25 trios: pair k is
// horses k and k+1 (better-rated first as 'k+1, k'), trio k is horses k,
// k+1, k+2 (predicted order k+2, k, k+1).
struct LabelledTest : ::testing::Test {
  PredictionsState state;
  LabelledTest() { Race("05"); }
  void Race(const std::string& raceNo) {
    // The state is reset so that Race can be called again with another race number.
    state = PredictionsState{};
    AddRace(state, "20261214050304" + raceNo, false);
    RaceBets& b = state.bets;
    b.Reset(18);
    for (int k = 1; k <= 25; ++k) {
      // `a` cycles through 1..16, so `a + 2` never passes 18. Entries 17–25 repeat horses 1..9;
      // for example, k = 18 gives pair "0203", written as " 3- 2".
      const int a = (k - 1) % 16 + 1;
      const size_t i = static_cast<size_t>(k);
      b.umarenBets[i] = Two(a) + Two(a + 1);
      b.umatanBets[i] = Two(a + 1) + Two(a);
      b.sanrenpukuBets[i] = Two(a) + Two(a + 1) + Two(a + 2);
      b.sanrentanBets[i] = Two(a + 2) + Two(a) + Two(a + 1);
    }
    // Only the pair and trio counts are set; the two ordered lists keep whatever Reset left.
    b.umarenBetCount = 25;
    b.sanrenpukuBetCount = 25;
  }
};

TEST_F(LabelledTest, ListedBetsFollowTheRegisteredCountAsText) {
  struct Case {
    const char* registered;
    size_t pairs, trios;
  };
  // Counts of "04" and "00" give 6 pairs and 4 trios; a blank count writes as much as "18". For
  // example, "06" writes 12 + 14 = 26 lines.
  for (const Case& c : {Case{"04", 6, 4}, Case{"00", 6, 4}, Case{"05", 6, 7}, Case{"06", 12, 14},
                        Case{"07", 18, 21}, Case{"  ", 18, 21}, Case{"18", 18, 21}}) {
    SetCountAndLevel(state, c.registered, " 7");
    const std::vector<std::string> plain = Written(state, WriteBetLinesLabelled);
    const std::vector<std::string> permuted = Written(state, WritePermutedBetLinesLabelled);
    EXPECT_EQ(plain.size(), c.pairs + c.trios) << c.registered;
    EXPECT_EQ(permuted.size(), c.pairs + c.trios) << c.registered;
  }
}

TEST_F(LabelledTest, GroupLabelsAndTheListPlace) {
  SetCountAndLevel(state, "18", " 7");
  const std::vector<std::string> lines = Written(state, WriteBetLinesLabelled);
  // The pair labels run in groups of six: indices 0–5, 6–11 and 12–17. The second field is the
  // 1-based place in the list.
  EXPECT_EQ(lines[0], R"("本線1","1"," 2- 1")");
  EXPECT_EQ(lines[6], R"("準本線1","7"," 8- 7")");
  EXPECT_EQ(lines[17], R"("伏兵6","18"," 3- 2")");
  EXPECT_EQ(lines[12], R"("伏兵1","13","14-13")");
  // Trios of race 5: 本線 and 準本線 in predicted order, 伏兵 ascending.
  EXPECT_EQ(lines[18], R"("本線1","1"," 3- 1- 2")");
  EXPECT_EQ(lines[18 + 7], R"("準本線1","8","10- 8- 9")");
  EXPECT_EQ(lines[18 + 14], R"("伏兵1","15","15-16-17")");
}

TEST_F(LabelledTest, RaceTenWritesEveryTrioGroupInPredictedOrder) {
  Race("10");
  SetCountAndLevel(state, "18", " 7");
  const std::vector<std::string> lines = Written(state, WriteBetLinesLabelled);
  // In race 10 the last group keeps the predicted order; in race 5 it is written in ascending
  // order.
  EXPECT_EQ(lines[18 + 14], R"("伏兵1","15","17-15-16")");
}

TEST_F(LabelledTest, PermutedLinesGiveBothExactaAndSixTrifectaOrders) {
  SetCountAndLevel(state, "05", " 7");
  const std::vector<std::string> lines = Written(state, WritePermutedBetLinesLabelled);
  // With "05", 6 pairs are written, so the first trio line is index 6. A pair line adds two
  // ordered forms, and a trio line adds six.
  EXPECT_EQ(lines[1], R"("本線2","2"," 2- 3"," 3→ 2"," 2→ 3")");
  EXPECT_EQ(lines[6], R"("本線1","1"," 1- 2- 3"," 3→ 1→ 2"," 3→ 2→ 1"," 1→ 3→ 2"," 1→ 2→ 3"," 2→ 3→ 1"," 2→ 1→ 3")");
  Race("13");
  SetCountAndLevel(state, "05", " 7");
  // For race 13 the trio line carries no ordered forms.
  EXPECT_EQ(Written(state, WritePermutedBetLinesLabelled)[6], R"("本線1","1"," 1- 2- 3")");
}

// ---- Rank groups ----------------------------------------------------------------

TEST(RankGroups, SevenRunnersWithFinalResults) {
  PredictionsState state;
  AddRace(state, "2026121405030411", true);
  // Rank 1 is horse 4, rank 2 is horse 7, and so on. Each results field is the finishing place of
  // the horse at that rank, and "**" marks a horse outside the first five.
  Rerank(state, {4, 7, 1, 3, 6, 2, 5});
  SetCountAndLevel(state, "07", " 7");
  state.HorseFinishTop5.fill("**");
  state.HorseFinishTop5[7] = "01";
  state.HorseFinishTop5[4] = "02";
  state.HorseFinishTop5[2] = "03";
  state.HorseFinishTop5[3] = "04";
  state.HorseFinishTop5[5] = "05";
  EXPECT_EQ(Written(state, WriteRankGroups), (std::vector<std::string>{
                                                 R"("上位5頭"," 4"," 7"," 1"," 3"," 6")",
                                                 R"("中位5頭"," 2"," 5")",
                                                 R"("上位結果","02","01","**","04","**")",
                                                 R"("中位結果","03","05")",
                                             }));
}

// Horses 18 down to 1 make rank r horse 19−r, and the places 01..05 go to ranks 1..5.
TEST(RankGroups, GroupsByTheCountAndTheRankedHorses) {
  PredictionsState state;
  AddRace(state, "2026121405030411", true);
  std::vector<int> eighteen;
  for (int h = 18; h >= 1; --h) eighteen.push_back(h);
  Rerank(state, eighteen);
  PlacesByRank(state, {"01", "02", "03", "04", "05"});

  SetCountAndLevel(state, "18", " 7");
  std::vector<std::string> lines = Written(state, WriteRankGroups);
  // With 18 registered there are four horse groups of 5, 5, 5 and 3, each followed by its results
  // line.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], R"("下位5頭"," 8"," 7"," 6"," 5"," 4")");
  EXPECT_EQ(lines[3], R"("最下位"," 3"," 2"," 1")");
  EXPECT_EQ(lines[6], R"("下位結果","**","**","**","**","**")");
  EXPECT_EQ(lines[7], R"("最下結果","**","**","**")");

  SetCountAndLevel(state, "16", " 7");
  lines = Written(state, WriteRankGroups);
  // With 16 registered, the last group holds only rank 16, horse 3.
  EXPECT_EQ(lines[3], R"("最下位"," 3")");

  SetCountAndLevel(state, "06", " 7");
  lines = Written(state, WriteRankGroups);
  EXPECT_EQ(lines, (std::vector<std::string>{R"("上位5頭","18","17","16","15","14")", R"("中位5頭","13")",
                                             R"("上位結果","01","02","03","04","05")", R"("中位結果","**")"}));

  // A blank, zero or over-18 count writes nothing.
  for (const char* none : {"  ", "00", "19"}) {
    SetCountAndLevel(state, none, " 7");
    EXPECT_TRUE(Written(state, WriteRankGroups).empty()) << none;
  }

  // More registered than ranked: the ranks the race has, results lines too.
  Rerank(state, {2, 1, 3, 4, 5, 6});
  PlacesByRank(state, {"01", "02", "03", "04", "05", "**"});
  SetCountAndLevel(state, "09", " 7");
  state.ResultsFinal = 0;
  EXPECT_EQ(Written(state, WriteRankGroups),
            (std::vector<std::string>{R"("上位5頭"," 2"," 1"," 3"," 4"," 5")", R"("中位5頭"," 6")"}));
}

}  // namespace
}  // namespace konshu
