/*
 * Checks the venue-day hit and payback figures of the prediction run. RateTenths and RateText turn
 * counts into truncated tenths of a percent and print them. ComputeVenueDayRates fills the rates
 * of a VenueDayTally from its counters and a race count R. VenueDayTallies keeps one tally per
 * 14-digit day key and clears its counters when race 01 starts. UpdateVenueDayTables writes two
 * CP932 tables under TEKICHU from the tally of the race's day. The table tests call StartRace on
 * the same tallies before UpdateVenueDayTables, which then reads that day's counts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/codec.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "prediction/tallies.h"
#include "prediction/venue_day_tables.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;

// Meeting 5, day 3 at racecourse 06 on 2026-12-12.
const std::string kDay = "20261212060503";

// A race id is the 14-digit day key followed by the two-digit race number, so it has 16 digits,
// which is the form that DayHeadLine and UpdateVenueDayTables parse.
std::string Id(const std::string& day, const std::string& raceNo) { return day + raceNo; }

// Row `row` (0 馬連, 1 馬単表, 2 馬単裏, 3 ３連複, 4 ３連単, 5 ワイド) of the
// group rates: 本線 hit and payback rates.
int64_t HonsenHit(const VenueDayTally& day, int row) { return day.kaitekiRates[static_cast<size_t>(row)].hitRate[0]; }
int64_t HonsenPay(const VenueDayTally& day, int row) { return day.kaitekiRates[static_cast<size_t>(row)].payRate[0]; }

// Rates are held in tenths of a percent and printed truncated, not rounded. A trailing zero tenth
// is dropped, so 500 prints as 50 and 0 as 0, while 5 prints as 0.5.
TEST(VenueDayRates, RateTextsAreTruncatedTenths) {
  struct Case {
    int64_t tenths;
    const char* text;
  };
  const Case cases[] = {{333, "33.3"}, {500, "50"}, {0, "0"}, {5, "0.5"}, {1000, "100"}, {666, "66.6"}, {11904, "1190.4"}};
  for (const Case& c : cases) EXPECT_EQ(RateText(c.tenths), c.text);

  // The numerator comes already scaled by 1000, and the quotient is truncated: 4 of 12 is 4000 /
  // 12 = 333, and 2 of 3 is 666, not 667. A zero divisor gives 0 instead of a division fault.
  EXPECT_EQ(RateTenths(4 * 1000, 12), 333);
  EXPECT_EQ(RateTenths(2 * 1000, 3), 666);
  EXPECT_EQ(RateTenths(7, 0), 0);  // no divisor: 0
}

TEST(VenueDayRates, TheEdgeCasesOfADay) {
  VenueDayTally day;
  // Race 01 with one win hit of 250 yen: R 1, hit rate 100.
  day.betKindTotals[BetKindId::Tansho1].hitCount = 1;
  day.betKindTotals[BetKindId::Tansho1].paySum = 250;
  // With R 1, one hit gives 1000 tenths. 250 yen paid gives 2500, that is 250 × 1000 / (1 race ×
  // 100 yen).
  ComputeVenueDayRates(day, 1);
  EXPECT_EQ(day.raceCount, 1);
  EXPECT_EQ(day.betKindTotals[BetKindId::Tansho1].hitRate, 1000);
  EXPECT_EQ(day.betKindTotals[BetKindId::Tansho1].payRate, 2500);

  // Race 12 with four 馬連 本線 hits paying 3,600 yen in all.
  day.hitTally.umaren.honsenHits = 4;
  day.hitTally.umaren.honsenPay = 3600;
  // The second argument is R. 馬連 本線 hits 4 of 12 give 333. Pay 3600 × 1000 / 7200 = 500 prints as
  // 50, so each pair row is charged 600 yen a race.
  ComputeVenueDayRates(day, 12);
  EXPECT_EQ(RateText(HonsenHit(day, 0)), "33.3");
  EXPECT_EQ(RateText(HonsenPay(day, 0)), "50");

  // 2 hits of 3 races.
  day.betKindTotals[BetKindId::Fukusho1].hitCount = 2;
  // Fukusho1 2 × 1000 / 3 = 666 prints as 66.6; truncation keeps it from becoming 66.7.
  ComputeVenueDayRates(day, 3);
  EXPECT_EQ(RateText(day.betKindTotals[BetKindId::Fukusho1].hitRate), "66.6");

  // Three wide hits in one race: above 100.
  day.hitTally.wide.honsenHits = 3;
  // Wide counts hits, not races, and one race can have up to three winning pairs. So 3 hits over R
  // 1 is 3000 tenths, printed 300.
  ComputeVenueDayRates(day, 1);
  EXPECT_EQ(RateText(HonsenHit(day, 5)), "300");

  // 3連複 by its own match count; none yet gives 0.
  EXPECT_EQ(HonsenHit(day, 3), 0);
  day.hitTally.sanrenpuku.honsenHits = 1;
  day.hitTally.sanrenpuku.hitCounter = 2;
  day.hitTally.sanrenpuku.honsenPay = 1500;
  // 3連複 divides by its own hitCounter, not by R. 1 hit of 2 gives 50, and pay 1500 × 1000 / (2 ×
  // 700) = 1071 prints as 107.1, whatever R is.
  ComputeVenueDayRates(day, 12);
  EXPECT_EQ(RateText(HonsenHit(day, 3)), "50");
  EXPECT_EQ(RateText(HonsenPay(day, 3)), "107.1");  // 1,500 yen on two races of 700

  // A day's 3連単 pay times 1000 passes 2^31.
  day.hitTally.sanrentan.hitCounter = 1;
  day.hitTally.sanrentan.honsenHits = 1;
  day.hitTally.sanrentan.honsenPay = 3000000;
  // 3,000,000 × 1000 is 3e9, above the 32-bit signed limit, so the product must be formed in 64
  // bits. Over hitCounter 1 it gives 3e9 / 4200 = 714285, printed 71428.5.
  ComputeVenueDayRates(day, 12);
  EXPECT_EQ(RateText(HonsenPay(day, 4)), "71428.5");

  // A race whose payout record is another race's adds nothing but raises R:
  // the pair and kind rates fall, 3連複 and 3連単 stay.
  ComputeVenueDayRates(day, 13);
  EXPECT_EQ(RateText(HonsenHit(day, 0)), "30.7");
  EXPECT_EQ(RateText(HonsenHit(day, 3)), "50");
  EXPECT_EQ(RateText(HonsenPay(day, 4)), "71428.5");

  // A point kind with no points bought: 0.
  day.betKindTotals[BetKindId::UmarenF].paySum = 500;
  // A point kind divides by its bought points. With dayPoints 0 the rate is 0 even though paySum
  // is 500.
  ComputeVenueDayRates(day, 13);
  EXPECT_EQ(day.betKindTotals[BetKindId::UmarenF].payRate, 0);
}

TEST(VenueDayTallies, ADayStartsAtZeroAndKeepsItsOwnCounts) {
  VenueDayTallies tallies;
  const std::string a = "20261212060503", b = "20261212090503";
  // StartRace hands back a reference to the stored tally, so the += lands in the tally that
  // Current() later returns.
  tallies.StartRace(a, "01").hitTally.umaren.honsenHits += 1;
  tallies.StartRace(a, "02").hitTally.umaren.honsenHits += 1;
  EXPECT_EQ(tallies.Current().hitTally.umaren.honsenHits, 2);

  // Another venue of the same day starts at zero, even without a race 01.
  EXPECT_EQ(tallies.StartRace(b, "02").hitTally.umaren.honsenHits, 0);
  tallies.Current().betKindTotals[BetKindId::UmarenF].dayPoints = 15;
  EXPECT_EQ(tallies.CurrentKey(), b);

  // The first day comes back with its own counts.
  EXPECT_EQ(tallies.StartRace(a, "03").hitTally.umaren.honsenHits, 2);
  EXPECT_EQ(tallies.Current().betKindTotals[BetKindId::UmarenF].dayPoints, 0);

  // A payout record of race 01 starts the day again; texts and rates stay.
  VenueDayTally& day = tallies.Current();
  day.betKindTotals[BetKindId::Tansho1].hitText = " 3";
  day.betKindTotals[BetKindId::Tansho1].hitRate = 500;
  day.betKindTotals[BetKindId::UmarenF].racePoints = 15;
  day.hitTally.sanrentan.fukuheiPay = 99;
  // Race 01 resets the tally in place: the reference taken before the call sees zeroed hit
  // counters and pay sums. hitText, hitRate and racePoints are kept.
  tallies.StartRace(a, "01");
  EXPECT_EQ(day.hitTally.umaren.honsenHits, 0);
  EXPECT_EQ(day.hitTally.sanrentan.fukuheiPay, 0);
  EXPECT_EQ(day.betKindTotals[BetKindId::Tansho1].hitText, " 3");
  EXPECT_EQ(day.betKindTotals[BetKindId::Tansho1].hitRate, 500);
  EXPECT_EQ(day.betKindTotals[BetKindId::UmarenF].racePoints, 15);
  // ForKey reads another day's tally without making it current, and shows that the reset touched
  // key a only.
  EXPECT_EQ(tallies.ForKey(b).betKindTotals[BetKindId::UmarenF].dayPoints, 15);
}

class VenueDayTables : public ::testing::Test {
 protected:
  // UpdateVenueDayTables writes into TEKICHU under the application folder, so the folder must
  // exist before any table test runs.
  void SetUp() override { fs::create_directories(app.path() / "TEKICHU"); }
  // By default a race's results are final, and the course name is given as CP932 bytes, as the
  // head line puts it into the file.
  VenueDayTableInput Race(const std::string& jvRaceId, bool resultsFinal = true) {
    VenueDayTableInput race;
    race.jvRaceId = jvRaceId;
    race.courseName = Utf8ToCp932("中山");
    race.resultsFinal = resultsFinal;
    race.appFolder = app.path();
    return race;
  }
  // Returns nullopt when the file does not exist, so EXPECT_FALSE(Table(...)) asserts that no
  // table was written.
  std::optional<std::string> Table(const std::string& day, const char* suffix) const {
    return ReadFileBytes(app.path() / "TEKICHU" / (day + suffix));
  }
  testing::TempDir app;
  VenueDayTallies tallies;
};

// Expected file text: UTF-8 lines, CP932 on disk, CR LF ends.
std::string Cp932Text(const std::vector<std::string>& utf8Lines) {
  // Every line, including the last, ends in CR LF, so the expected bytes end with a line break as
  // the written files do.
  std::string out;
  for (const std::string& line : utf8Lines) out += Utf8ToCp932(line) + "\r\n";
  return out;
}

TEST_F(VenueDayTables, BothTablesOfAHandSetDayByteForByte) {
  VenueDayTally& day = tallies.StartRace(kDay, "12");
  HitTally& t = day.hitTally;
  // Traced against the expected rows, the seven values are three hit counts (本線, 準本線, 伏兵), the hit
  // counter that 3連複 and 3連単 divide by, then three pay sums. For 3連複 {2,1,0,4,4000,9870,0}: hits
  // 2/4 = 50, and pays 4000 × 1000 / 2800 = 142.8 and 9,870,000 / 2800 = 352.5.
  t.umaren = {4, 1, 0, 5, 3600, 1250, 0};
  t.umatanOmote = {2, 0, 0, 2, 5000, 0, 0};
  t.sanrenpuku = {2, 1, 0, 4, 4000, 9870, 0};
  // 3連単 is charged 4200 yen a counted race: 25000 × 1000 / (3 × 4200) = 198.4, and the 伏兵 pay
  // 150000 gives 1190.4.
  t.sanrentan = {1, 0, 1, 3, 25000, 0, 150000};
  // Wide divides its hits by R, not by its counter: 14 / 12 = 116.6.
  t.wide = {14, 2, 0, 17, 4200, 780, 0};
  struct Kind {
    BetKindId id;
    int64_t hits, pay, points;
  };
  // Win and place kinds have no points. Their 購入点数 column prints R, 12, and their pay divides by R
  // × 100: 単勝1 1250 gives 104.1.
  const Kind kinds[] = {
      {BetKindId::Tansho1, 3, 1250, 0},      {BetKindId::Fukusho1, 7, 1130, 0},      {BetKindId::Tansho2, 1, 420, 0},
      {BetKindId::Fukusho2, 4, 560, 0},      {BetKindId::UmarenF, 2, 2340, 60},      {BetKindId::UmarenB, 0, 0, 120},
      {BetKindId::UmatanF, 1, 5600, 96},     {BetKindId::SanrenpukuB, 1, 12000, 240}, {BetKindId::Sanrentan12, 0, 0, 0},
      {BetKindId::Sanrentan23, 1, 98760, 144}, {BetKindId::Sanrentan13, 0, 0, 144},
  };
  for (const Kind& k : kinds) {
    day.betKindTotals[k.id].hitCount = k.hits;
    day.betKindTotals[k.id].paySum = k.pay;
    day.betKindTotals[k.id].dayPoints = k.points;
  }

  // R is taken from the race number ending the id, so race 12 sets raceCount to 12 before the
  // rates are computed and written.
  ASSERT_TRUE(UpdateVenueDayTables(Race(Id(kDay, "12")), tallies));
  EXPECT_EQ(day.raceCount, 12);
  // value_or turns a missing file into a failed comparison instead of an exception.
  const std::string kaiteki = Table(kDay, "kaiteki.txt").value_or("<missing>");
  EXPECT_EQ(kaiteki, Cp932Text({
                         "\"2026年\",\"12月\",\"12日\",\"5回\",\"中山\",\"3日目\"",
                         "\"　　\",\"回収率\",\"％\",\"　　\",\"的中率\",\"％\",\"　　\"",
                         "\"券種\",\"本線\",\"準本線\",\"伏兵\",\"本線\",\"準本線\",\"伏兵\"",
                         "\"馬連\",50,17.3,0,33.3,8.3,0",
                         "\"馬単表\",69.4,0,0,16.6,0,0",
                         "\"馬単裏\",0,0,0,0,0,0",
                         "\"３連複\",142.8,352.5,0,50,25,0",
                         "\"３連単\",198.4,0,1190.4,33.3,0,33.3",
                         "\"ワイド\",58.3,10.8,0,116.6,16.6,0",
                     }));
  // Full-width blanks, percent sign and digit 3 as CP932 bytes.
  EXPECT_NE(kaiteki.find("\"\x81\x40\x81\x40\","), std::string::npos);
  EXPECT_NE(kaiteki.find("\"\x81\x93\""), std::string::npos);
  EXPECT_NE(kaiteki.find("\"\x82\x52"), std::string::npos);

  // Point kinds divide pay by points × 100: 馬連F 2340 over 60 points gives 39, and 3連単23 98760 over
  // 144 gives 685.8. 3連単12, with no points, prints 0.
  EXPECT_EQ(Table(kDay, "kaitekiPC.txt").value_or("<missing>"),
            Cp932Text({
                "\"2026年\",\"12月\",\"12日\",\"5回\",\"中山\",\"3日目\"",
                "\"券種\",\"単勝1\",\"複勝1\",\"単勝2\",\"複勝2\",\"馬連F\",\"馬連B\",\"馬単F\",\"  3連複B\",\"  3連単12\","
                "\"  3連単23\",\"  3連単13\"",
                "\"予想R数\",12,12,12,12,12,12,12,12,12,12,12",
                "\"的中R数\",3,7,1,4,2,0,1,1,0,1,0",
                "\"的中率\",25,58.3,8.3,33.3,16.6,0,8.3,8.3,0,8.3,0",
                "\"購入点数\",12,12,12,12,60,120,96,240,0,144,144",
                "\"回収金額\",1250,1130,420,560,2340,0,5600,12000,0,98760,0",
                "\"回収率\",104.1,94.1,35,46.6,39,0,58.3,50,0,685.8,0",
            }));
}

TEST_F(VenueDayTables, DayHeadLineWithoutACourseName) {
  // From key 2026010506010112, month and day keep their leading zero while meeting and day number
  // lose it. A nullopt course leaves a bare empty field; an empty string gives "".
  EXPECT_EQ(DayHeadLine("2026010506010112", std::nullopt),
            Utf8ToCp932("\"2026年\",\"01月\",\"05日\",\"1回\",,\"1日目\""));
  EXPECT_EQ(DayHeadLine("2026010506111012", std::string()),
            Utf8ToCp932("\"2026年\",\"01月\",\"05日\",\"11回\",\"\",\"10日目\""));
}

TEST_F(VenueDayTables, RaceOneOfADayAndNoTablesBeforeResults) {
  // Before the results are final, UpdateVenueDayTables returns false and creates neither table.
  EXPECT_FALSE(UpdateVenueDayTables(Race(Id(kDay, "01"), false), tallies));
  EXPECT_FALSE(Table(kDay, "kaiteki.txt"));
  EXPECT_FALSE(Table(kDay, "kaitekiPC.txt"));

  // Race 01 with results and no writer filled the tallies: R 1, rates 0.
  tallies.StartRace(kDay, "01");
  // A race 01 whose tally nobody filled still gets tables with R 1. The four single kinds show 1
  // point and the point kinds 0.
  ASSERT_TRUE(UpdateVenueDayTables(Race(Id(kDay, "01")), tallies));
  const auto lines = SplitLines(*Table(kDay, "kaitekiPC.txt"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], Utf8ToCp932("\"予想R数\",1,1,1,1,1,1,1,1,1,1,1"));
  EXPECT_EQ(lines[5], Utf8ToCp932("\"購入点数\",1,1,1,1,0,0,0,0,0,0,0"));
  EXPECT_EQ(lines[7], Utf8ToCp932("\"回収率\",0,0,0,0,0,0,0,0,0,0,0"));
  EXPECT_EQ(SplitLines(*Table(kDay, "kaiteki.txt")).size(), 9u);

  // A race key that is no race identity writes nothing.
  EXPECT_FALSE(UpdateVenueDayTables(Race("2026/../../0101"), tallies));
}

TEST_F(VenueDayTables, TwoVenuesOfOneDayEachGetTheirOwnTables) {
  const std::string other = "20261212090503";
  tallies.StartRace(kDay, "01").betKindTotals[BetKindId::Tansho1].hitCount = 1;
  ASSERT_TRUE(UpdateVenueDayTables(Race(Id(kDay, "01")), tallies));
  tallies.StartRace(other, "01");
  ASSERT_TRUE(UpdateVenueDayTables(Race(Id(other, "01")), tallies));
  tallies.StartRace(kDay, "02");
  ASSERT_TRUE(UpdateVenueDayTables(Race(Id(kDay, "02")), tallies));

  auto hitLine = [&](const std::string& d) { return SplitLines(*Table(d, "kaitekiPC.txt")).at(3); };
  EXPECT_EQ(hitLine(kDay), Utf8ToCp932("\"的中R数\",1,0,0,0,0,0,0,0,0,0,0"));
  EXPECT_EQ(hitLine(other), Utf8ToCp932("\"的中R数\",0,0,0,0,0,0,0,0,0,0,0"));
  // kDay's second race makes R 2 with its one 単勝1 hit, 1000 / 2 = 500, printed 50; the other
  // venue's races did not disturb it.
  EXPECT_EQ(SplitLines(*Table(kDay, "kaitekiPC.txt")).at(4), Utf8ToCp932("\"的中率\",50,0,0,0,0,0,0,0,0,0,0"));
}

}  // namespace
}  // namespace konshu
