/*
 * Drives the four betting stages over made-up races and checks the files each stage writes under a
 * temporary application folder. The fixture's Race builds one-based index and rank arrays from
 * plain totals. AllStages then runs quinella and wide, exacta, trio and trifecta in that order,
 * because exacta and trifecta take the ranked pairs and trios left in the shared RaceBets.
 * Formation files go through StartedFiles, whose Commit ends a run: the first race of a run starts
 * each file afresh and later races append.
 */
#include "prediction/bets.h"
#include "prediction/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/codec.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;

// Race 11 at racecourse 05 on 2026-12-12.
const std::string kKey = "202612120511";

class BetStages : public ::testing::Test {
 protected:
  // Every stage writes into these six folders, and ARaceKeyThatIsNoKeyWritesNoFile expects them to
  // be the only entries of the app folder.
  void SetUp() override {
    for (const char* folder : {"KAIME", "UMAREN", "WIDE", "UMATAN", "SANRENPUKU", "SANRENTAN"})
      fs::create_directories(app.path() / folder);
  }

  // A race whose horses 1..n have the given totals (no correction); ranks
  // follow the totals (equal totals by horse number).
  BetRaceInput Race(const std::vector<float>& totals, const std::string& key = kKey) {
    BetRaceInput race;
    race.raceKey = key;
    race.courseName = Utf8ToCp932("中山");
    race.horseCount = static_cast<int>(totals.size());
    // Slot 0 is a placeholder so that horse h sits at index h; every per-horse array here has
    // horseCount + 1 entries.
    race.baseIndex.push_back(0.0f);
    race.baseIndex.insert(race.baseIndex.end(), totals.begin(), totals.end());
    race.indexCorrection.assign(race.baseIndex.size(), 0.0f);
    race.totalIndex = race.baseIndex;
    race.predictedRank.assign(race.baseIndex.size(), "");
    for (size_t h = 1; h <= totals.size(); ++h) {
      // Rank counts the horses ahead: those with a higher total, or an equal total and a lower
      // number. With totals {60, 61.5, 59, 62, 58.25}, horse 1 has horses 2 and 4 ahead and gets
      // rank 3.
      int rank = 1;
      for (size_t g = 1; g <= totals.size(); ++g)
        if (totals[g - 1] > totals[h - 1] || (totals[g - 1] == totals[h - 1] && g < h)) ++rank;
      // Ranks are right-aligned to two characters, so rank 3 becomes " 3" and rank 12 stays "12".
      race.predictedRank[h] = (rank < 10 ? " " : "") + std::to_string(rank);
    }
    race.appFolder = app.path();
    return race;
  }

  // The order matters: exacta and trifecta read what the quinella and trio stages left in bets,
  // and TrioBets also fills horseNoAtRank and records formation files in started.
  void AllStages(const BetRaceInput& race) {
    QuinellaAndWideBets(race, bets, reporter);
    ExactaBets(race, bets);
    TrioBets(race, bets, horseNoAtRank, started);
    TrifectaBets(race, bets);
  }

  std::vector<std::string> Lines(const fs::path& relative) const {
    std::vector<std::string> lines;
    // Files are read through started.Current, not at their plain path. An unreadable file gives
    // the single line <missing>, so comparisons fail instead of matching an empty list.
    if (!ReadLines(started.Current(app.path() / relative), lines)) return {"<missing>"};
    return lines;
  }
  // Field `k` (0-based) of every line.
  std::vector<std::string> Column(const fs::path& relative, size_t k) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines(relative)) out.push_back(SplitLine(line).at(k));
    return out;
  }

  // Each test gets a fresh temporary folder. Within a test, bets, horseNoAtRank and started carry
  // state from one stage call and one race to the next.
  testing::TempDir app;
  testing::RecordingReporter reporter;
  RaceBets bets;
  HorseNoAtRank horseNoAtRank;
  StartedFiles started;
};

// Ranked lists leave slot 0 unused; this returns slots 1 to count.
std::vector<std::string> Entries(const std::vector<std::string>& list, int count) {
  return std::vector<std::string>(list.begin() + 1, list.begin() + 1 + count);
}

TEST_F(BetStages, PairsAreFormedValuedRankedAndTicketed) {
  // Pair sums: 0204 123.5, 0104 122, 0102 121.5, 0304 121, 0203 120.5,
  // 0405 120.25, 0205 119.75, 0103 119, 0105 118.25, 0305 117.25.
  const BetRaceInput race = Race({60.0f, 61.5f, 59.0f, 62.0f, 58.25f});
  {
    // A line written before the stage shows that the value file is appended to, not rewritten.
    LineWriter horseLine(app.path() / "KAIME" / (kKey + ".dat"), LineWriter::Mode::Truncate);
    horseLine.WriteLine("horse line");
  }
  QuinellaAndWideBets(race, bets, reporter);

  const std::vector<std::string> value = Lines("KAIME/" + kKey + ".dat");
  // The one existing line plus C(5,2) = 10 pair lines.
  ASSERT_EQ(value.size(), 11u);
  EXPECT_EQ(value[0], "horse line");
  // Each value line holds the race key, the bet type, the pair label, its value twice and a
  // trailing 0. For 0102 the value is 60 + 61.5 = 121.5.
  EXPECT_EQ(value[1], "\"202612120511\",\"Umaren\",\"0102\",121.5,121.5,0");
  EXPECT_EQ(value[10], "\"202612120511\",\"Umaren\",\"0405\",120.25,120.25,0");
  std::vector<std::string> formed;
  // Value lines list the pairs in formation order, lower horse first, not in ranked order.
  for (size_t i = 1; i < value.size(); ++i) formed.push_back(SplitLine(value[i])[2]);
  EXPECT_EQ(formed, (std::vector<std::string>{"0102", "0103", "0104", "0105", "0203", "0204", "0205", "0304", "0305",
                                              "0405"}));

  const std::vector<std::string> ranked{"0204", "0104", "0102", "0304", "0203", "0405", "0205", "0103", "0105", "0305"};
  EXPECT_EQ(bets.umarenBetCount, 10);
  EXPECT_EQ(Entries(bets.umarenBets, 10), ranked);
  EXPECT_EQ(Entries(bets.umatanBets, 10), ranked);
  EXPECT_EQ(bets.pairTotals[1], 123.5f);
  EXPECT_EQ(bets.pairTotals[10], 117.25f);
  EXPECT_EQ(bets.umarenBets.size(), 21u);  // room for n(n-1)+1 entries

  // The sorted file lists every pair best first, with one value each and no extra line.
  const std::vector<std::string> sorted = Lines("KAIME/" + kKey + "UMARENSORT.dat");
  ASSERT_EQ(sorted.size(), 10u);
  EXPECT_EQ(sorted[0], "\"202612120511\",\"Umaren\",\"0204\",123.5");
  EXPECT_EQ(sorted[9], "\"202612120511\",\"Umaren\",\"0305\",117.25");

  // Only the seven best pairs become quinella tickets of 100, and only the three best become wide
  // tickets. The file name is yymmdd, the course name, the race number and R.
  EXPECT_EQ(Lines("UMAREN/261212中山11R.csv"),
            (std::vector<std::string>{"20261212,05,11,04,02-04,100", "20261212,05,11,04,01-04,100",
                                      "20261212,05,11,04,01-02,100", "20261212,05,11,04,03-04,100",
                                      "20261212,05,11,04,02-03,100", "20261212,05,11,04,04-05,100",
                                      "20261212,05,11,04,02-05,100"}));
  EXPECT_EQ(Lines("WIDE/261212中山11R.csv"),
            (std::vector<std::string>{"20261212,05,11,05,02-04,100", "20261212,05,11,05,01-04,100",
                                      "20261212,05,11,05,01-02,100"}));

  // The window repaints, then shows the race.
  ASSERT_EQ(reporter.calls.size(), 2u);
  EXPECT_EQ(reporter.calls[0].kind, "pump");
  EXPECT_EQ(reporter.calls[1].box, "Text5");
  EXPECT_EQ(reporter.calls[1].text, "20261212中山11R予想中");
}

TEST_F(BetStages, EqualPairValuesFollowThePartitionOrder) {
  // With all totals equal, every pair sums to 120. The ranked order is whatever the descending
  // quicksort's partitioning leaves, and it is pinned here as it stands.
  QuinellaAndWideBets(Race({60.0f, 60.0f, 60.0f, 60.0f, 60.0f}), bets, reporter);
  EXPECT_EQ(Entries(bets.umarenBets, 10), (std::vector<std::string>{"0205", "0204", "0304", "0405", "0305", "0103",
                                                                     "0102", "0104", "0203", "0105"}));
}

TEST(QuickSortDown, EqualKeysEndWhereThePartitionLeavesThem) {
  // Sorts n equal keys whose labels start as 01 to n, and returns the labels after the sort.
  auto sortEqual = [](int n) {
    std::vector<float> keys(static_cast<size_t>(n) + 1, 57.5f);
    std::vector<std::string> labels{""};
    for (int h = 1; h <= n; ++h) labels.push_back((h < 10 ? "0" : "") + std::to_string(h));
    QuickSortDown(keys, labels, 1, n);
    return std::vector<std::string>(labels.begin() + 1, labels.end());
  };
  // The partition still moves equal keys, so the resulting order differs with n.
  EXPECT_EQ(sortEqual(5), (std::vector<std::string>{"04", "05", "03", "01", "02"}));
  EXPECT_EQ(sortEqual(8), (std::vector<std::string>{"06", "05", "08", "07", "02", "01", "04", "03"}));

  std::vector<float> keys{9.0f, 1.0f, 3.0f, 2.0f};
  std::vector<int> labels{0, 1, 3, 2};
  // Sorts slots 1 to 3 only, descending by key, with the labels moving alongside. Slot 0 keeps 9.0
  // even though it is the largest key.
  QuickSortDown(keys, labels, 1, 3);
  EXPECT_EQ(keys, (std::vector<float>{9.0f, 3.0f, 2.0f, 1.0f}));
  EXPECT_EQ(labels, (std::vector<int>{0, 3, 2, 1}));
  QuickSortDown(keys, labels, 1, 0);  // an empty range changes nothing
  EXPECT_EQ(labels, (std::vector<int>{0, 3, 2, 1}));
}

TEST_F(BetStages, EighteenRunnersGive153PairsAnd816Trios) {
  std::vector<float> totals;
  // Because 7 and 18 share no factor, (h * 7) % 18 takes each value 0 to 17 once. The totals
  // therefore run from 50 to 58.5 in steps of 0.5 with no ties; horse 1, for example, gets 53.5.
  for (int h = 1; h <= 18; ++h) totals.push_back(50.0f + static_cast<float>((h * 7) % 18) * 0.5f);
  const BetRaceInput race = Race(totals);
  AllStages(race);

  // C(18,2) = 153 pairs and C(18,3) = 816 trios.
  EXPECT_EQ(bets.umarenBetCount, 153);
  EXPECT_EQ(bets.sanrenpukuBetCount, 816);
  const std::vector<std::string> value = Lines("KAIME/" + kKey + ".dat");
  // The value file holds all pair lines, then all trio lines: index 152 is the last pair, 1718,
  // and index 153 is the first trio, 010203.
  ASSERT_EQ(value.size(), 153u + 816u);
  EXPECT_EQ(SplitLine(value[152])[2], "1718");
  EXPECT_EQ(SplitLine(value[153])[1], "Sanrenpuku");
  EXPECT_EQ(SplitLine(value[153])[2], "010203");
  EXPECT_EQ(SplitLine(value.back())[2], "161718");

  for (const char* sorted : {"UMARENSORT.dat", "UMATANSORT.dat"})
    EXPECT_EQ(Lines("KAIME/" + kKey + sorted).size(), 153u) << sorted;
  for (const char* sorted : {"SANRENSORT.dat", "SANRENTANSORT.dat"})
    EXPECT_EQ(Lines("KAIME/" + kKey + sorted).size(), 816u) << sorted;
  // 14 is two orders for each of the seven best pairs, and 60 is six orders for each of ten trios.
  // SmallFieldsThroughAllFourStages shows the same two-per-pair and six-per-trio counts below
  // those caps.
  EXPECT_EQ(Lines("UMATAN/261212中山11R.csv").size(), 14u);
  EXPECT_EQ(Lines("SANRENTAN/261212中山11R.csv").size(), 60u);

  // The exacta and trifecta lists keep the quinella and trio ranking: same
  // places, same values, the same horses.
  EXPECT_EQ(Column("KAIME/" + kKey + "UMATANSORT.dat", 3), Column("KAIME/" + kKey + "UMARENSORT.dat", 3));
  EXPECT_EQ(Column("KAIME/" + kKey + "SANRENTANSORT.dat", 3), Column("KAIME/" + kKey + "SANRENSORT.dat", 3));
  const auto trios = Column("KAIME/" + kKey + "SANRENSORT.dat", 2);
  const auto trifectas = Column("KAIME/" + kKey + "SANRENTANSORT.dat", 2);
  for (size_t i = 0; i < trios.size(); ++i) {
    // Compares horse sets by sorting each label's three two-digit numbers, since the trifecta
    // label orders the horses by total.
    auto horses = [](const std::string& l) {
      std::vector<std::string> h{l.substr(0, 2), l.substr(2, 2), l.substr(4, 2)};
      std::sort(h.begin(), h.end());
      return h;
    };
    ASSERT_EQ(horses(trios[i]), horses(trifectas[i])) << i;
  }
  // Every pair and trio value is the sum of its horses' totals, best first.
  for (int i = 1; i <= bets.umarenBetCount; ++i) {
    const std::string& l = bets.umarenBets[static_cast<size_t>(i)];
    EXPECT_EQ(bets.pairTotals[static_cast<size_t>(i)],
              race.totalIndex[std::stoul(l.substr(0, 2))] + race.totalIndex[std::stoul(l.substr(2, 2))]);
    if (i > 1) {
      EXPECT_GE(bets.pairTotals[static_cast<size_t>(i - 1)], bets.pairTotals[static_cast<size_t>(i)]);
    }
  }
  for (int k = 2; k <= bets.sanrenpukuBetCount; ++k)
    EXPECT_GE(bets.trioTotals[static_cast<size_t>(k - 1)], bets.trioTotals[static_cast<size_t>(k)]);
}

TEST_F(BetStages, ExactaPutsTheBetterRatedHorseFirst) {
  // Horses 3 and 12 are the best pair of twelve.
  std::vector<float> totals(12, 50.0f);
  // Horse 3 is at index 2 and horse 12 at index 11. Their sum of 124.5 beats every other pair,
  // which reach at most 63 + 50 = 113.
  totals[2] = 61.5f;
  totals[11] = 63.0f;
  const BetRaceInput race = Race(totals);
  QuinellaAndWideBets(race, bets, reporter);
  // The quinella label puts the lower number first. The exacta stage reorders it by total to 1203
  // and leaves umarenBets as it was.
  EXPECT_EQ(bets.umarenBets[1], "0312");
  EXPECT_EQ(Lines("UMAREN/261212中山11R.csv").at(0), "20261212,05,11,04,03-12,100");
  ExactaBets(race, bets);
  EXPECT_EQ(bets.umatanBets[1], "1203");
  EXPECT_EQ(bets.umarenBets[1], "0312");
  EXPECT_EQ(Lines("KAIME/" + kKey + "UMATANSORT.dat").at(0), "\"202612120511\",\"Umatan\",\"1203\",124.5");
  const auto tickets = Lines("UMATAN/261212中山11R.csv");
  ASSERT_EQ(tickets.size(), 14u);
  // Each pair gives two exacta tickets, the better-rated order first.
  EXPECT_EQ(tickets[0], "20261212,05,11,06,12-03,100");
  EXPECT_EQ(tickets[1], "20261212,05,11,06,03-12,100");

  // Equal indexes keep the lower number first.
  totals[2] = 63.0f;
  const BetRaceInput equal = Race(totals);
  QuinellaAndWideBets(equal, bets, reporter);
  ExactaBets(equal, bets);
  EXPECT_EQ(bets.umatanBets[1], "0312");
  EXPECT_EQ(Lines("UMATAN/261212中山11R.csv").at(0), "20261212,05,11,06,03-12,100");
}

TEST_F(BetStages, TrifectaOrdersEachTrioByIndex) {
  struct Case {
    std::vector<float> totals;
    const char* label;
  };
  // Case one has totals 60, 62.5 and 61, ordered horse 2, horse 3, horse 1. Case two ties horses 1
  // and 2 below horse 3, and the tie keeps the lower number first, giving 030102.
  const Case cases[] = {{{60.0f, 62.5f, 61.0f}, "020301"}, {{60.0f, 60.0f, 61.0f}, "030102"}};
  for (const Case& c : cases) {
    const BetRaceInput race = Race(c.totals);
    AllStages(race);
    ASSERT_EQ(bets.sanrenpukuBetCount, 1);
    EXPECT_EQ(bets.sanrenpukuBets[1], "010203");
    EXPECT_EQ(bets.sanrentanBets[1], c.label);
    EXPECT_EQ(bets.trioTotals[1], (c.totals[0] + c.totals[1]) + c.totals[2]);
    // With only one trio, the sorted file has one line: 60 + 62.5 + 61 = 183.5, or 60 + 60 + 61 =
    // 181.
    EXPECT_EQ(Lines("KAIME/" + kKey + "SANRENSORT.dat"),
              (std::vector<std::string>{"\"202612120511\",\"Sanrenpuke\",\"010203\"," +
                                        std::string(c.totals[1] == 62.5f ? "183.5" : "181")}));
    EXPECT_EQ(Column("KAIME/" + kKey + "SANRENTANSORT.dat", 2), (std::vector<std::string>{c.label}));
    EXPECT_EQ(Column("KAIME/" + kKey + "SANRENTANSORT.dat", 1), (std::vector<std::string>{"sanrentan"}));
  }
  // The ticket file holds only the second case, since both cases share a race key and the file is
  // written again rather than appended. Its six tickets are the kTrifectaOrders applied to 030102.
  EXPECT_EQ(Lines("SANRENTAN/261212中山11R.csv"),
            (std::vector<std::string>{"20261212,05,11,08,03-01-02,100", "20261212,05,11,08,03-02-01,100",
                                      "20261212,05,11,08,01-03-02,100", "20261212,05,11,08,01-02-03,100",
                                      "20261212,05,11,08,02-03-01,100", "20261212,05,11,08,02-01-03,100"}));
  // The first case's ticket file, written again.
  AllStages(Race(cases[0].totals));
  // The same six orders applied to 020301 give the first case's tickets back.
  EXPECT_EQ(Column("SANRENTAN/261212中山11R.csv", 4),
            (std::vector<std::string>{"02-03-01", "02-01-03", "03-02-01", "03-01-02", "01-02-03", "01-03-02"}));
}

TEST(OrderTrioByTotal, ComparesInTheOrderBcAbBc) {
  // Slot 0 is unused, and horses 3 and 4 tie at 61.
  const std::vector<float> index{0.0f, 60.0f, 62.5f, 61.0f, 61.0f};
  // Trace for 010203 with a=01, b=02, c=03: comparing b and c keeps 62.5 ahead of 61; comparing a
  // and b swaps them to 02,01,03; comparing b and c again moves 60 below 61, giving 02,03,01.
  EXPECT_EQ(OrderTrioByTotal("010203", index), (std::array<std::string, 3>{"02", "03", "01"}));
  // Here the first b,c comparison of the tied 03 and 04 makes no swap. The a,b and b,c steps then
  // give 03,01,04 and finally 03,04,01.
  EXPECT_EQ(OrderTrioByTotal("010304", index), (std::array<std::string, 3>{"03", "04", "01"}));
  // A label with fewer than three horses gives no order.
  EXPECT_EQ(OrderTrioByTotal("0102", index), std::nullopt);
}

TEST_F(BetStages, TrioValueAndFormationLines) {
  // Twelve runners; ranks 1 to 3 are horses 7, 3 and 12.
  std::vector<float> totals(12);
  // The other horses' totals, 40.25 to 42.75, sit far below the three leaders. Ranks 4 onward
  // therefore run down by horse number from 11, skipping the leaders.
  for (int h = 1; h <= 12; ++h) totals[static_cast<size_t>(h - 1)] = 40.0f + static_cast<float>(h) * 0.25f;
  totals[6] = 70.0f;
  totals[2] = 69.0f;
  totals[11] = 68.0f;
  const BetRaceInput race = Race(totals, "202612120601");
  AllStages(race);

  EXPECT_EQ(horseNoAtRank[1], "07");
  EXPECT_EQ(horseNoAtRank[2], "03");
  EXPECT_EQ(horseNoAtRank[3], "12");
  EXPECT_EQ(horseNoAtRank[4], "11");
  // The trio label lists its horses by number, and the trifecta label lists them by total.
  EXPECT_EQ(bets.sanrenpukuBets[1], "030712");
  EXPECT_EQ(bets.sanrentanBets[1], "070312");

  const fs::path formation = "SANRENPUKU";
  // The file named 02 gets two lines per race, for ranks 1, 2, 3 and ranks 1, 2, 4. The files
  // named 10, 12 and 20 each get that many lines per race.
  EXPECT_EQ(Lines(formation / "261212中山02.csv"),
            (std::vector<std::string>{"2026121206000001,0,6,07,03,12,100,,,,,", "2026121206000001,0,6,07,03,11,100,,,,,"}));
  EXPECT_EQ(Lines(formation / "261212中山10.csv").size(), 10u);
  EXPECT_EQ(Lines(formation / "261212中山12.csv").size(), 12u);
  const auto twenty = Lines(formation / "261212中山20.csv");
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty[4], "2026121206000001,0,6,03,12,05,100,,,,,");  // ranks 2, 3, 9
  for (const std::string& line : twenty) {
    const auto f = SplitLine(line);
    ASSERT_EQ(f.size(), 12u);
    // Every formation line names three different horses.
    EXPECT_TRUE(f[3] != f[4] && f[4] != f[5] && f[3] != f[5]) << line;
  }

  // A second race of the day appends; a new run starts the files again.
  AllStages(Race(totals, "202612120602"));
  // The second race appends, doubling the file to 40 lines, and its lines carry race 02 in the
  // first field.
  EXPECT_EQ(Lines(formation / "261212中山20.csv").size(), 40u);
  EXPECT_EQ(Lines(formation / "261212中山02.csv").at(2), "2026121206000002,0,6,07,03,12,100,,,,,");
  started.Commit();  // the run's end
  const std::string afterOneRun = ReadFileBytes(app.path() / formation / "261212中山20.csv").value_or("");
  AllStages(Race(totals, "202612120601"));
  AllStages(Race(totals, "202612120602"));
  started.Commit();
  // The second run starts each file afresh instead of appending, so its bytes match those of the
  // first run.
  EXPECT_EQ(ReadFileBytes(app.path() / formation / "261212中山20.csv").value_or(""), afterOneRun);
}

TEST_F(BetStages, FormationLinesNameOnlyThisRacesRanks) {
  std::vector<float> twelve(12);
  // Totals of 51 to 62 put horse 4 at rank 9.
  for (int h = 1; h <= 12; ++h) twelve[static_cast<size_t>(h - 1)] = 50.0f + static_cast<float>(h);
  AllStages(Race(twelve, "202612120601"));
  started.Commit();  // a new run

  // Eight runners: no rank 9, so entry 5 (ranks 2, 3, 9) gives no line.
  std::vector<float> eight{50.0f, 51.0f, 52.0f, 53.0f, 54.0f, 55.0f, 56.0f, 57.0f};
  AllStages(Race(eight, "202612120602"));
  // With eight runners, only entries naming a rank above 8 drop out: one each from the files named
  // 10, 12 and 20, while the file named 02 keeps both lines.
  EXPECT_EQ(Lines("SANRENPUKU/261212中山02.csv").size(), 2u);
  EXPECT_EQ(Lines("SANRENPUKU/261212中山10.csv").size(), 9u);
  EXPECT_EQ(Lines("SANRENPUKU/261212中山12.csv").size(), 11u);
  EXPECT_EQ(Lines("SANRENPUKU/261212中山20.csv").size(), 19u);
  EXPECT_EQ(horseNoAtRank[9], "04");  // the twelve-runner race's rank 9 stays in the table
  started.Commit();  // a new run

  // Four runners: entries 1, 2, 11 and 19 only.
  AllStages(Race({50.0f, 53.0f, 52.0f, 51.0f}, "202612120603"));
  EXPECT_EQ(Lines("SANRENPUKU/261212中山20.csv"),
            (std::vector<std::string>{"2026121206000003,0,6,02,03,04,100,,,,,", "2026121206000003,0,6,02,03,01,100,,,,,",
                                      "2026121206000003,0,6,02,04,01,100,,,,,", "2026121206000003,0,6,03,04,01,100,,,,,"}));
  EXPECT_EQ(Lines("SANRENPUKU/261212中山02.csv").size(), 2u);
}

TEST_F(BetStages, SmallFieldsThroughAllFourStages) {
  struct Case {
    int n;
    size_t pairs, umaren, wide, umatan, trios, sanrentan;
  };
  // Quinella tickets cap at seven, wide tickets at three, exacta tickets at two per pair and
  // trifecta tickets at six per trio. With 4 runners that gives 6, 3, 12 and 24.
  const Case cases[] = {
      {4, 6, 6, 3, 12, 4, 24}, {3, 3, 3, 3, 6, 1, 6}, {2, 1, 1, 1, 2, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("runners " + std::to_string(c.n));
    std::vector<float> totals;
    // Totals of 55 + h % 3 produce ties; with n = 4, horses 1 and 4 both get 56.
    for (int h = 1; h <= c.n; ++h) totals.push_back(55.0f + static_cast<float>(h % 3));
    const BetRaceInput race = Race(totals);
    // The value file is appended to, so it is removed first to count only this case's lines.
    fs::remove(app.path() / "KAIME" / (kKey + ".dat"));
    AllStages(race);

    EXPECT_EQ(bets.umarenBetCount, static_cast<int>(c.pairs));
    EXPECT_EQ(bets.sanrenpukuBetCount, static_cast<int>(c.trios));
    // The exacta and trifecta lists are sized n(n-1)+1 and n(n-1)(n-2)+1 even when no bet is
    // formed; for n = 0 and n = 1 both sizes are 1.
    EXPECT_EQ(bets.umatanBets.size(), static_cast<size_t>(c.n * (c.n - 1) + 1));
    EXPECT_EQ(bets.sanrentanBets.size(), static_cast<size_t>(c.n * (c.n - 1) * (c.n - 2) + 1));
    auto count = [&](const fs::path& p) {
      std::vector<std::string> lines;
      return ReadLines(app.path() / p, lines) ? lines.size() : size_t(999);  // every file exists, possibly empty
    };
    EXPECT_EQ(count("KAIME/" + kKey + "UMARENSORT.dat"), c.pairs);
    EXPECT_EQ(count("KAIME/" + kKey + "UMATANSORT.dat"), c.pairs);
    EXPECT_EQ(count("KAIME/" + kKey + "SANRENSORT.dat"), c.trios);
    EXPECT_EQ(count("KAIME/" + kKey + "SANRENTANSORT.dat"), c.trios);
    EXPECT_EQ(count("UMAREN/261212中山11R.csv"), c.umaren);
    EXPECT_EQ(count("WIDE/261212中山11R.csv"), c.wide);
    EXPECT_EQ(count("UMATAN/261212中山11R.csv"), c.umatan);
    EXPECT_EQ(count("SANRENTAN/261212中山11R.csv"), c.sanrentan);
    EXPECT_EQ(count("KAIME/" + kKey + ".dat"), c.pairs + c.trios);
    // The ticket field is three two-digit horses joined by two dashes, eight characters in all.
    for (const std::string& line : Lines("SANRENTAN/261212中山11R.csv"))
      EXPECT_EQ(SplitLine(line)[4].size(), 8u) << line;  // never a ticket without horses
  }
}

TEST_F(BetStages, FileNamesTakeTheCourseNameAsUtf8WithoutSeparators) {
  // courseName is optional, and two runners are enough for the quinella stage alone.
  BetRaceInput race = Race({60.0f, 61.0f});
  race.courseName.reset();
  QuinellaAndWideBets(race, bets, reporter);
  EXPECT_TRUE(fs::exists(app.path() / "UMAREN" / "2612120511R.csv"));  // the racecourse code without a name
  // Without a course name, the reporter heading leaves it out as well.
  EXPECT_EQ(reporter.calls.back().text, "2026121211R予想中");

  // The name is stored in CP932. The file name gets it back as UTF-8 with the slash and backslash
  // removed.
  race.courseName = Utf8ToCp932("東/京\\");
  QuinellaAndWideBets(race, bets, reporter);
  EXPECT_TRUE(fs::exists(app.path() / "UMAREN" / "261212東京11R.csv"));
}

TEST_F(BetStages, ARaceKeyThatIsNoKeyWritesNoFile) {
  const BetRaceInput race = Race({60.0f, 61.0f, 62.0f, 63.0f}, "../../../tmp");
  AllStages(race);
  // Bets are still formed in memory; no file is written.
  EXPECT_EQ(bets.umarenBetCount, 6);
  EXPECT_EQ(bets.sanrentanBets[1], "040302");
  for (const char* folder : {"KAIME", "UMAREN", "WIDE", "UMATAN", "SANRENPUKU", "SANRENTAN"})
    EXPECT_TRUE(fs::is_empty(app.path() / folder)) << folder;
  // The app folder holds only the six folders made in SetUp, so nothing was written beside them
  // either.
  EXPECT_EQ(std::distance(fs::directory_iterator(app.path()), fs::directory_iterator()), 6);
}

}  // namespace
}  // namespace konshu
