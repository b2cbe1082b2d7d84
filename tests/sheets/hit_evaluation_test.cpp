/*
 * Tests for EvaluateHits, which compares a race's bet lists with a payout record. It writes one
 * "AT" line per scored hit through a LineSink, fills a HitSummary cell per bet type and adds
 * counts and payouts to a HitTally by group. Helpers build RaceBets whose counts follow the field
 * size and Records with chosen payout slots. They also capture written lines as CP932 with CRLF,
 * so each test compares the exact bytes, the summary cells and the tallies. The last test checks
 * WeekGroupHitLines, which sums group hits over every key's tally.
 */
#include "sheets/hit_evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "sheets/bet_text.h"

namespace konshu {
namespace {

// List places are used 1-based. The list grows so that index n exists, and skipped places stay
// empty strings.
void Put(std::vector<std::string>& list, int n, const std::string& label) {
  if (list.size() <= static_cast<size_t>(n)) list.resize(static_cast<size_t>(n) + 1);
  list[static_cast<size_t>(n)] = label;
}

// One payout slot: kumi, haito and ninki go to that slot's Kumi, Haito and Ninki fields of the
// given bet kind.
struct SlotValue {
  const char* kind;
  int slot;
  std::string kumi, haito, ninki;
};

// Starts from a Record built on empty text. Slots not listed keep whatever that record holds,
// which the tests treat as unused.
Record Payout(const std::vector<SlotValue>& slots) {
  Record r(PayoutLayout(), "");
  for (const auto& s : slots) {
    r.Set(PayoutLayout().At(s.kind, s.slot, "Kumi"), s.kumi);
    r.Set(PayoutLayout().At(s.kind, s.slot, "Haito"), s.haito);
    r.Set(PayoutLayout().At(s.kind, s.slot, "Ninki"), s.ninki);
  }
  return r;
}

// The bet counts are the numbers of pairs and trios of the field: 8 horses give 28 and 56, and 5
// horses give 10 and 10. The group bounds the tests rely on follow from these counts.
RaceBets Bets(int horses) {
  RaceBets b;
  b.Reset(horses);
  b.umarenBetCount = horses * (horses - 1) / 2;
  b.sanrenpukuBetCount = horses * (horses - 1) * (horses - 2) / 6;
  return b;
}

// Runs the evaluation into a file and returns what it wrote.
struct Evaluation {
  HitSummary summary;
  HitTally tally;
  std::string lines;
  // The message of a BetTextError thrown by the evaluation, or empty when it ran to the end.
  std::string error;
};

// The "stale" label stands in for the summary being reused from an earlier race. Tests expect it
// to be replaced even when nothing hits. Lines are captured exactly as the file would receive
// them, each ending in CRLF.
Evaluation Evaluate(const RaceBets& bets, const Record& payout) {
  Evaluation run;
  run.summary.umaren.label = "stale";  // an earlier race's cell
  const LineSink out = [&](std::string_view line) { run.lines += std::string(line) + "\r\n"; };
  try {
    EvaluateHits(bets, payout, out, run.summary, run.tally);
  } catch (const BetTextError& e) {
    run.error = e.what();
  }
  return run;
}

// Expected file text: UTF-8 literals converted to CP932 with CRLF, matching what Evaluate
// captures.
std::string Lines(const std::vector<std::string>& utf8) {
  std::string out;
  for (const auto& l : utf8) out += Utf8ToCp932(l) + "\r\n";
  return out;
}

// Only label and combination carry Japanese text or arrows, so only they are converted; payout and
// pick stay ASCII digits.
HitSummaryCell Cell(const std::string& label, const std::string& combo, const std::string& pay,
                    const std::string& pick) {
  return {Utf8ToCp932(label), Utf8ToCp932(combo), pay, pick};
}

void ExpectCell(const HitSummaryCell& got, const HitSummaryCell& want, const char* what) {
  EXPECT_EQ(got.label, want.label) << what;
  EXPECT_EQ(got.combination, want.combination) << what;
  EXPECT_EQ(got.payout, want.payout) << what;
  EXPECT_EQ(got.pick, want.pick) << what;
}

// Ten blanks is the summary label for a bet type with no hit, or with a hit outside every group.
const std::string kTen(10, ' ');

// One race of 8 horses with hits of every bet type: an outside quinella
// hit taking hit number 1, three wide hits, an exacta dead heat hitting one
// bet both ways, a 伏兵 trio, and trifecta orders 6 and 5 before a
// "000000" slot.
TEST(EvaluateHits, ScoresEveryPassInOrder) {
  // The umaren hit at place 20 of 28 is outside the groups. It prints no line but still uses hit
  // number 1, so the first AT line is numbered "2".
  RaceBets bets = Bets(8);
  Put(bets.umarenBets, 2, "0305");
  Put(bets.umarenBets, 9, "0107");
  Put(bets.umarenBets, 20, "0102");
  Put(bets.umatanBets, 2, "0307");
  Put(bets.sanrenpukuBets, 16, "010305");
  Put(bets.sanrentanBets, 1, "050112");
  Put(bets.sanrentanBets, 16, "030712");
  const Record payout = Payout({
      {"Umaren", 0, "0102", "000001230", "005"},
      {"Wide", 0, "0102", "000000200", "010"},
      {"Wide", 1, "0107", "000000350", "012"},
      {"Wide", 2, "0305", "000000150", "002"},
      {"Umatan", 0, "0307", "000000900", "003"},
      {"Umatan", 1, "0703", "000001500", "007"},
      {"Sanrenpuku", 0, "010305", "000002000", "011"},
      {"Sanrentan", 0, "120105", "000050000", "0101"},
      {"Sanrentan", 1, "120307", "000030000", "0045"},
      {"Sanrentan", 2, "000000", "000000000", "0000"},
      {"Sanrentan", 3, "050112", "000040000", "0090"},
  });
  const Evaluation run = Evaluate(bets, payout);
  // A thrown BetTextError would leave lines and cells partly written, so the comparisons below
  // would mean nothing.
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.lines, Lines({
                           R"("AT","2","2","本線2点目 的中"," 3- 5","150")",
                           R"("AT","3","3","準本線3点目 的中"," 1- 7","350")",
                           R"("AT","5","5","本線2正順 的中"," 3→ 7","900")",
                           R"("AT","6","5","本線2逆順 的中"," 7→ 3","1500")",
                           R"("AT","7","6","伏兵2点目 的中"," 1- 3- 5","2000")",
                           R"("AT","8","7","本線1第6順的中 ","12→ 1→ 5","50000")",
                           R"("AT","9","7","伏兵2第5順 的中","12→ 3→ 7","30000")",
                       }));
  // Pick is the list place followed by the popularity with its zeros removed: "20 5" is place 20,
  // popularity "005".
  ExpectCell(run.summary.umaren, Cell(kTen, " 1- 2", "1230", "20 5"), "umaren");
  ExpectCell(run.summary.wide1, Cell("本線2点目", " 3- 5", "150", "2 2"), "wide1");
  ExpectCell(run.summary.wide2, Cell("準本3点目", " 1- 7", "350", "9 12"), "wide2");
  ExpectCell(run.summary.wide3, Cell(kTen, " 1- 2", "200", "20 10"), "wide3");
  // The umatan bet at rank 2 hits both ways. The cell keeps the later 逆順 hit, whose point is 2 × 2
  // = 4, and the label takes the 裏 suffix.
  ExpectCell(run.summary.umatan, Cell("本線2点目裏", " 7→ 3", "1500", "4 7"), "umatan");
  ExpectCell(run.summary.sanrenpuku, Cell("伏兵2点目", " 1- 3- 5", "2000", "16 11"), "sanrenpuku");
  // Point = (rank - 1) × 6 + order, so rank 16, order 5 gives 95. The trifecta slot after the
  // "000000" slot (050112, matching bet 1) is never scored.
  ExpectCell(run.summary.sanrentan, Cell("伏兵2第5順目", "12→ 3→ 7", "30000", "95 45"), "sanrentan");

  const HitTally& t = run.tally;
  // The outside umaren hit counts in hitCounter but adds nothing to any group's hits or payouts.
  EXPECT_EQ(t.umaren.hitCounter, 1);
  EXPECT_EQ(t.umaren.honsenHits + t.umaren.junhonsenHits + t.umaren.fukuheiHits, 0);
  EXPECT_EQ(t.umaren.honsenPay + t.umaren.junhonsenPay + t.umaren.fukuheiPay, 0);
  EXPECT_EQ(t.wide.hitCounter, 3);
  EXPECT_EQ(t.wide.honsenHits, 1);
  EXPECT_EQ(t.wide.honsenPay, 150);
  EXPECT_EQ(t.wide.junhonsenHits, 1);
  EXPECT_EQ(t.wide.junhonsenPay, 350);
  EXPECT_EQ(t.umatanOmote.honsenHits, 1);
  EXPECT_EQ(t.umatanOmote.honsenPay, 900);
  EXPECT_EQ(t.umatanUra.honsenHits, 1);
  EXPECT_EQ(t.umatanUra.honsenPay, 1500);
  EXPECT_EQ(t.umatanUra.hitCounter, 1);
  EXPECT_EQ(t.sanrenpuku.fukuheiHits, 1);
  EXPECT_EQ(t.sanrenpuku.fukuheiPay, 2000);
  EXPECT_EQ(t.sanrentan.honsenHits, 1);
  EXPECT_EQ(t.sanrentan.honsenPay, 50000);
  EXPECT_EQ(t.sanrentan.fukuheiHits, 1);
  EXPECT_EQ(t.sanrentan.fukuheiPay, 30000);
  EXPECT_EQ(t.sanrentan.hitCounter, 2);
}

// Slot 0 of the trifecta reads "000000", so slot 1 is never compared, even though it matches bet
// 1.
TEST(EvaluateHits, RaceWithoutHitsLeavesStartingState) {
  RaceBets bets = Bets(8);
  Put(bets.umarenBets, 1, "0102");
  Put(bets.sanrentanBets, 1, "010203");
  // Unused slots are blank, the trifecta's first slot reads "000000".
  const Record payout = Payout({{"Umaren", 0, "0304", "000000500", "001"},
                                {"Sanrentan", 0, "000000", "000000000", "0000"},
                                {"Sanrentan", 1, "010203", "000009000", "0002"}});
  const Evaluation run = Evaluate(bets, payout);
  EXPECT_EQ(run.lines, "");
  // Every cell, including the one preset to "stale", returns to ten blanks and empty texts.
  for (const HitSummaryCell* c : {&run.summary.umaren, &run.summary.wide1, &run.summary.wide2, &run.summary.wide3,
                                  &run.summary.umatan, &run.summary.sanrenpuku, &run.summary.sanrentan})
    ExpectCell(*c, HitSummaryCell{kTen, "", "", ""}, "cell");
  EXPECT_EQ(run.tally.umaren.hitCounter, 0);
  EXPECT_EQ(run.tally.sanrentan.hitCounter, 0);
}

// A dead heat for third gives five wide entries: the AT codes stop at "4",
// the summary and the tally take the first three only, and an outside hit
// beyond them still counts.
TEST(EvaluateHits, FiveWideHitsOfADeadHeat) {
  // With 10 horses there are 45 pairs. Places 1 to 4 fall in the first group and place 25 in none.
  RaceBets bets = Bets(10);
  Put(bets.umarenBets, 1, "0102");
  Put(bets.umarenBets, 2, "0103");
  Put(bets.umarenBets, 3, "0104");
  Put(bets.umarenBets, 4, "0203");
  Put(bets.umarenBets, 25, "0204");
  const Record payout = Payout({{"Wide", 0, "0102", "000000110", "001"},
                                {"Wide", 1, "0103", "000000120", "002"},
                                {"Wide", 2, "0104", "000000130", "003"},
                                {"Wide", 3, "0203", "000000140", "004"},
                                {"Wide", 4, "0204", "000000150", "005"}});
  const Evaluation run = Evaluate(bets, payout);
  // The wide lines keep code "4" from the third entry on, and the fifth, outside hit prints
  // nothing.
  EXPECT_EQ(run.lines, Lines({
                           R"("AT","1","2","本線1点目 的中"," 1- 2","110")",
                           R"("AT","2","3","本線2点目 的中"," 1- 3","120")",
                           R"("AT","3","4","本線3点目 的中"," 1- 4","130")",
                           R"("AT","4","4","本線4点目 的中"," 2- 3","140")",
                       }));
  ExpectCell(run.summary.wide1, Cell("本線1点目", " 1- 2", "110", "1 1"), "wide1");
  ExpectCell(run.summary.wide2, Cell("本線2点目", " 1- 3", "120", "2 2"), "wide2");
  ExpectCell(run.summary.wide3, Cell("本線3点目", " 1- 4", "130", "3 3"), "wide3");
  EXPECT_EQ(run.tally.wide.honsenHits, 3);
  // 110 + 120 + 130 = 360: the fourth wide hit is printed but not tallied.
  EXPECT_EQ(run.tally.wide.honsenPay, 360);
  EXPECT_EQ(run.tally.wide.hitCounter, 4);  // three group hits and the outside one
}

// A dead heat for third gives two trio entries: a bet on the second one
// hits as much as a bet on the first.
TEST(EvaluateHits, BothTrioEntriesOfADeadHeat) {
  // The payout slots are in the reverse of list order, yet the lines come out by list place. The
  // summary keeps the hit at the later place.
  RaceBets bets = Bets(8);
  Put(bets.sanrenpukuBets, 1, "010204");
  Put(bets.sanrenpukuBets, 2, "010203");
  const Record payout = Payout({{"Sanrenpuku", 0, "010203", "000001000", "003"},
                                {"Sanrenpuku", 1, "010204", "000001500", "005"}});
  const Evaluation run = Evaluate(bets, payout);
  EXPECT_EQ(run.lines, Lines({
                           R"("AT","1","6","本線1点目 的中"," 1- 2- 4","1500")",
                           R"("AT","2","6","本線2点目 的中"," 1- 2- 3","1000")",
                       }));
  ExpectCell(run.summary.sanrenpuku, Cell("本線2点目", " 1- 2- 3", "1000", "2 3"), "sanrenpuku");
  EXPECT_EQ(run.tally.sanrenpuku.honsenHits, 2);
  // 1500 + 1000 = 2500, both in the first group.
  EXPECT_EQ(run.tally.sanrenpuku.honsenPay, 2500);
}

// Each case places one trifecta bet at a rank. The payout matches one order of it, and the case
// checks the line, the shortened summary label and the point.
TEST(EvaluateHits, LabelsAndPointsOfOrders) {
  struct Case {
    const char* name;
    int rank;
    std::string bet;     // the SanrentanBets label
    std::string result;  // the payout combination
    std::string line;    // UTF-8
    std::string summaryLabel;
    std::string pick;
  };
  // Points: rank 4 order 3 gives 3 × 6 + 3 = 21, rank 3 order 2 gives 14, rank 9 order 4 gives 52.
  // With 10 horses, rank 9 is 準本線 number 2, and the summary shortens 準本線 to 準本.
  const Case cases[] = {
      {"本線 order 1", 1, "050112", "050112", R"("AT","1","7","本線1第1順 的中"," 5→ 1→12","100")", "本線1第1順目",
       "1 1"},
      {"本線 order 3", 4, "050112", "010512", R"("AT","1","7","本線4第3順的中 "," 1→ 5→12","100")", "本線4第3順目",
       "21 1"},
      {"本線 order 2 rank 3", 3, "050112", "051201", R"("AT","1","7","本線3第2順 的中"," 5→12→ 1","100")",
       "本線3第2順目", "14 1"},
      {"準本線 order 4", 9, "050112", "011205", R"("AT","1","7","準本線2第4順 的中"," 1→12→ 5","100")",
       "準本2第4順目", "52 1"},
  };
  for (const Case& c : cases) {
    RaceBets bets = Bets(10);
    Put(bets.sanrentanBets, c.rank, c.bet);
    const Evaluation run = Evaluate(bets, Payout({{"Sanrentan", 0, c.result, "000000100", "0001"}}));
    EXPECT_EQ(run.lines, Lines({c.line})) << c.name;
    EXPECT_EQ(run.summary.sanrentan.label, Utf8ToCp932(c.summaryLabel)) << c.name;
    EXPECT_EQ(run.summary.sanrentan.pick, c.pick) << c.name;
  }
}

// Group bounds by list place: with 5 horses pairs 7-10 are 準本線; an
// outside exacta 正順 hit gets eleven blanks; 逆順 rank 4 is point 8.
TEST(EvaluateHits, GroupsOfSmallAndLargeFields) {
  // With 5 horses, pair place 7 and trio place 8 are both the first 準本線 bets. The exacta result
  // 0503 is the 逆順 of the bet at rank 4, giving point 2 × 4 = 8.
  RaceBets bets = Bets(5);
  Put(bets.umarenBets, 7, "0102");
  Put(bets.umatanBets, 4, "0305");
  Put(bets.sanrenpukuBets, 8, "010203");
  Evaluation run = Evaluate(bets, Payout({{"Umaren", 0, "0102", "000000300", "004"},
                                   {"Umatan", 0, "0503", "000000700", "009"},
                                   {"Sanrenpuku", 0, "010203", "000000800", "006"}}));
  EXPECT_EQ(run.lines, Lines({
                           R"("AT","1","1","準本線1点目 的中"," 1- 2","300")",
                           R"("AT","2","5","本線4逆順 的中"," 5→ 3","700")",
                           R"("AT","3","6","準本線1点目 的中"," 1- 2- 3","800")",
                       }));
  EXPECT_EQ(run.summary.umatan.pick, "8 9");

  // 18 horses: exacta rank 19 is outside the groups. Its 正順 point is 2 × 19 - 1 = 37, and its
  // label is eleven blanks instead of ten.
  RaceBets big = Bets(18);
  Put(big.umatanBets, 19, "0305");
  run = Evaluate(big, Payout({{"Umatan", 0, "0305", "000000700", "009"}}));
  EXPECT_EQ(run.lines, "");
  ExpectCell(run.summary.umatan, Cell(std::string(11, ' '), " 3→ 5", "700", "37 9"), "outside 正順");
  EXPECT_EQ(run.tally.umatanOmote.hitCounter, 1);
  EXPECT_EQ(run.tally.umatanOmote.honsenHits, 0);
}

// A blank payout prints an empty payout field, reads as 0 in the pick and in the tally, and still
// counts as a hit.
TEST(EvaluateHits, BlankAndBrokenPayoutFields) {
  RaceBets bets = Bets(8);
  Put(bets.umarenBets, 1, "0102");
  Put(bets.sanrenpukuBets, 1, "010203");
  // A blank payout and popularity read as 0.
  Evaluation run = Evaluate(bets, Payout({{"Umaren", 0, "0102", "         ", "   "}}));
  EXPECT_EQ(run.lines, Lines({R"("AT","1","1","本線1点目 的中"," 1- 2","")"}));
  EXPECT_EQ(run.summary.umaren.pick, "1 0");
  EXPECT_EQ(run.tally.umaren.honsenPay, 0);
  EXPECT_EQ(run.tally.umaren.honsenHits, 1);

  // A payout that is not a number fails the evaluation; the line before stays.
  run = Evaluate(bets, Payout({{"Umaren", 0, "0102", "000000500", "001"},
                               {"Sanrenpuku", 0, "010203", "00001x000", "002"}}));
  EXPECT_NE(run.error, "");
  EXPECT_EQ(run.lines, Lines({R"("AT","1","1","本線1点目 的中"," 1- 2","500")"}));
}

// The week's lines add the venue-days' group hits.
TEST(EvaluateHits, WeekGroupHitLines) {
  // Two keys are filled. Each group's count in the output is the sum over both, such as umaren 本線
  // 2 + 1 = 3. Every bet type is listed in a fixed order, including those with no hits.
  VenueDayTallies tallies;
  tallies.ForKey("20261214050304").hitTally.umaren.honsenHits = 2;
  tallies.ForKey("20261214060304").hitTally.umaren.honsenHits = 1;
  tallies.ForKey("20261214060304").hitTally.umatanUra.fukuheiHits = 3;
  tallies.ForKey("20261214060304").hitTally.sanrentan.junhonsenHits = 4;
  EXPECT_EQ(WeekGroupHitLines(tallies), (std::vector<std::string>{
                                            "hits 馬連: 本線 3, 準本線 0, 伏兵 0",
                                            "hits ワイド: 本線 0, 準本線 0, 伏兵 0",
                                            "hits 馬単表: 本線 0, 準本線 0, 伏兵 0",
                                            "hits 馬単裏: 本線 0, 準本線 0, 伏兵 3",
                                            "hits 3連複: 本線 0, 準本線 0, 伏兵 0",
                                            "hits 3連単: 本線 0, 準本線 4, 伏兵 0",
                                        }));
}

}  // namespace
}  // namespace konshu
