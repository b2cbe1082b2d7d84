// The sample week through step ⑥ as the user runs it: `konshu run --steps
// 1,2,4,5,6` on the Friday root and, in a copy of the fresh application
// folder, on the Monday root. Every listed race gets its race file with a
// record per runner, its sorted list with ranks 1..n, its four sorted bet
// lists and its ticket files; on Monday the rows of the three list files stay
// in line with the payout records, every venue-day has its two tables, and a
// second run of step 6 gives the same formation files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/codetable.h"
#include "common/horserecord.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "prediction/bets.h"
#include "support/run_program.h"
#include "support/sample_week_roots.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Root = testing::SampleRootRun;

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  // Walks only the folder's top level, without recursing. If the folder can't be opened, `ec` is
  // set and the result is an empty map rather than an exception. A file that can't be read maps to
  // "<unreadable>", so a map comparison still sees it. Keys are bare file names.
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    files[e.path().filename().string()] = ReadFileBytes(e.path()).value_or("<unreadable>");
  return files;
}

// A missing or unreadable file reads as empty text, so it counts zero lines.
size_t LineCount(const fs::path& file) { return SplitLines(ReadFileBytes(file).value_or("")).size(); }

// `rfind(prefix, 0) == 0` is a starts-with test. Matching lines are kept with the prefix cut off,
// so applying this twice narrows "summary: kaitekiPC.txt: x" down to "x".
std::vector<std::string> Prefixed(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

// Cuts the file into back-to-back records of `layout.size()` bytes. A trailing partial record is
// dropped, and a missing file gives no records.
std::vector<Record> Records(const fs::path& file, const Layout& layout) {
  std::vector<Record> out;
  const std::string bytes = ReadFileBytes(file).value_or("");
  const size_t len = static_cast<size_t>(layout.size());
  for (size_t at = 0; at + len <= bytes.size(); at += len) out.emplace_back(layout, bytes.substr(at, len));
  return out;
}

// Every program run happens once for the whole suite in SetUpTestSuite. The results are kept in
// static members, and each test only reads them.
class WeekThroughStep6 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    const fs::path dir = work_->path();
    // Builds both sample roots in the temporary folder and runs steps 1, 2, 4, 5 and 6 on each.
    const testing::SampleWeekRoots roots = testing::RunSampleWeekRoots(dir, "1,2,4,5,6");
    sampleExit_ = roots.sampleExit;
    // When the sample generator fails, the roots stay default-constructed, and SetUp then fails
    // every test.
    if (sampleExit_ != 0) return;
    friday_ = roots.friday;
    monday_ = roots.monday;
    // Step 6 once more on the Monday folder.
    mondayFormationsBefore_ = FolderFiles(monday_.app / "SANRENPUKU");
    // The folder is quoted so that a temporary path containing spaces still reaches the program as
    // one argument.
    secondMondayExit_ = testing::RunBuiltProgram(
        "konshu", "run --folder " + testing::ShellQuoted(monday_.app.string()) + " --steps 6", dir).exitCode;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  // The assertion is made per test, so a failed generator is reported in each test instead of each
  // test reading empty roots.
  void SetUp() override { ASSERT_EQ(sampleExit_, 0) << "konshu-sample failed"; }

  // The checks every root must pass; returns the listed race keys.
  static std::vector<std::string> CheckRoot(const Root& root, size_t races, const char* resultsFinal) {
    // There must be at least `races + 2` progress lines. The first and last lines are checked
    // exactly only when at least two exist.
    EXPECT_EQ(root.exitCode, 0);
    const std::vector<std::string> text5 = Prefixed(root.out, "Text5: ");
    EXPECT_GE(text5.size(), races + 2);
    if (text5.size() >= 2) {
      EXPECT_EQ(text5.front(), "予想･結果を開始しました。しばらくお待ちください。。数分かかります。");
      EXPECT_EQ(text5.back(), "予想･結果終了");
    }
    const std::vector<std::string> summary = Prefixed(root.out, "summary: ");
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                        "races listed: " + std::to_string(races) + ", results final: " + resultsFinal),
              summary.end());
    // The summary is echoed to stdout so a failing run shows what the program reported.
    for (const std::string& l : summary) std::printf("%s\n", l.c_str());

    std::vector<std::string> keys;
    // The first field of each line is the race key. The keys keep the file's order, and the Monday
    // test lines other files up by that position.
    for (const std::string& line : SplitLines(ReadFileBytes(root.app / "RACETHISWEEKN.dat").value_or("")))
      keys.push_back(SplitLine(line).at(0));
    EXPECT_EQ(keys.size(), races);

    // The runners of each listed race, by horse number.
    std::map<std::string, std::set<int>> runners;
    // Maps each race key to its set of horse numbers. An Umaban that does not parse counts as
    // horse 0.
    for (const Record& s : Records(root.app / "SETHISWEEKNNEW.dat", RaceRunnerLayout()))
      runners[RaceKeyOf(s)].insert(static_cast<int>(WholeNumber(s.View("Umaban")).value_or(0)));

    const Layout& h = HorseRaceRecordLayout();
    for (const std::string& key : keys) {
      const std::string race = ReadFileBytes(root.app / "RACE" / (key + ".dat")).value_or("<missing>");
      // The race file must be a whole number of 24022-byte slices, one per horse number. `n`, the
      // number of slices, must equal the highest listed horse number, so numbering gaps still take
      // a slice. For example, horses {1, 2, 4} need 4 slices.
      EXPECT_EQ(race.size() % 24022, 0u) << key;
      const int n = static_cast<int>(race.size() / 24022);
      const std::set<int>& expected = runners[key];
      EXPECT_FALSE(expected.empty()) << key;
      // An empty set is reported and then skipped, since `rbegin()` of an empty set cannot be
      // dereferenced.
      if (expected.empty()) continue;
      EXPECT_EQ(n, *expected.rbegin()) << key;
      for (int horse : expected) {
        // Stops before reading past a file that is too short; the size checks above have already
        // reported it.
        if (race.size() < static_cast<size_t>(horse) * 24022) break;
        // Horse h's record is slice h−1, so its RunUmaban must read back as h.
        const Record r(h, race.substr(static_cast<size_t>(horse - 1) * 24022, 24022));
        EXPECT_EQ(WholeNumber(r.View(h.At("RunUmaban", 0))).value_or(0), horse) << key;
      }
      // Ranks 1..n, one line per horse.
      std::set<int> ranks;
      const std::vector<std::string> sorted =
          SplitLines(ReadFileBytes(root.app / "KAIME" / (key + "SORT.dat")).value_or(""));
      EXPECT_EQ(sorted.size(), static_cast<size_t>(n)) << key;
      // Field 3 of each sorted line is the rank. n distinct values with minimum 1 and maximum n
      // can only be exactly 1..n.
      for (const std::string& line : sorted) ranks.insert(static_cast<int>(WholeNumber(SplitLine(line).at(3)).value_or(0)));
      EXPECT_EQ(ranks.size(), static_cast<size_t>(n)) << key;
      if (!ranks.empty()) {
        EXPECT_EQ(*ranks.begin(), 1) << key;
        EXPECT_EQ(*ranks.rbegin(), n) << key;
      }
      // The bet counts use `n`, the number of slices, not the size of the runner set.
      CheckBets(root, key, static_cast<size_t>(n));
    }

    // The first race's three best bets of each sorted list.
    for (const char* list : {"UMARENSORT.dat", "UMATANSORT.dat", "SANRENSORT.dat", "SANRENTANSORT.dat"}) {
      const std::string prefix = std::string("best of ") + list + ": ";
      const std::vector<std::string> best = Prefixed(summary, prefix);
      EXPECT_EQ(best.size(), 1u) << list;
      if (best.size() != 1) continue;
      // Each of the three best bets is `width` characters long, plus two more characters. For a
      // trio list that is 3·6+2 = 20; for a pair list, 3·4+2 = 14.
      const size_t width = std::string(list).rfind("SANREN", 0) == 0 ? 6 : 4;
      EXPECT_EQ(best[0].size(), 3 * width + 2) << best[0];
    }
    return keys;
  }

  // The race's sorted bet lists hold every pair and trio; its ticket files the
  // best of them.
  static void CheckBets(const Root& root, const std::string& key, size_t n) {
    // The counts are n choose 2 and n choose 3; with n = 18 that is 153 pairs and 816 trios. n = 0
    // or 1 gives 0 pairs.
    const size_t pairs = n * (n - 1) / 2, trios = n >= 3 ? n * (n - 1) * (n - 2) / 6 : 0;
    const fs::path kaime = root.app / "KAIME";
    EXPECT_EQ(LineCount(kaime / (key + "UMARENSORT.dat")), pairs) << key;
    EXPECT_EQ(LineCount(kaime / (key + "UMATANSORT.dat")), pairs) << key;
    EXPECT_EQ(LineCount(kaime / (key + "SANRENSORT.dat")), trios) << key;
    EXPECT_EQ(LineCount(kaime / (key + "SANRENTANSORT.dat")), trios) << key;

    // A function-local static: the code table is loaded once, from the first root that calls this,
    // and later calls reuse it.
    static const CodeTable codes = [&] {
      CodeTable table;
      EXPECT_TRUE(LoadCodeTable(root.app / "JRACODE" / "CodeTable.csv", table));
      return table;
    }();
    // The ticket name takes key characters 2–7, then the course name found under code kind 2001
    // for characters 8–9, then characters 10–11 and "R.csv". For key "202612140511" this gives
    // "261214", the name for "05", then "11R.csv".
    const std::string ticket =
        key.substr(2, 6) + CourseNameForFile(LookupCode(codes, "2001", key.substr(8, 2), 4), key) + key.substr(10, 2) + "R.csv";
    struct Tickets {
      const char* folder;
      size_t lines;
    };
    // Ticket files hold a capped number of bets: up to 7 pairs, 3 pairs, two lines per pair for up
    // to 7 pairs, and six lines per trio for up to 10 trios. With n = 18 that is 7, 3, 14 and 60
    // lines.
    const Tickets tickets[] = {{"UMAREN", std::min<size_t>(pairs, 7)},
                               {"WIDE", std::min<size_t>(pairs, 3)},
                               {"UMATAN", 2 * std::min<size_t>(pairs, 7)},
                               {"SANRENTAN", 6 * std::min<size_t>(trios, 10)}};
    for (const Tickets& t : tickets) {
      EXPECT_TRUE(fs::exists(root.app / t.folder / ticket)) << t.folder << "/" << ticket;
      EXPECT_EQ(LineCount(root.app / t.folder / ticket), t.lines) << t.folder << "/" << ticket;
    }
  }

  // The names of the venue-day tables in TEKICHU.
  static std::set<std::string> Tables(const Root& root) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : FolderFiles(root.app / "TEKICHU"))
      if (name.size() > 11 && (name.ends_with("kaiteki.txt") || name.ends_with("kaitekiPC.txt"))) names.insert(name);
    return names;
  }

  // `work_` owns the temporary folder for the whole suite; TearDownTestSuite deletes it along with
  // everything the runs wrote.
  static TempDir* work_;
  static int sampleExit_;
  static Root friday_, monday_;
  static std::map<std::string, std::string> mondayFormationsBefore_;
  static int secondMondayExit_;
};

TempDir* WeekThroughStep6::work_ = nullptr;
// −1 keeps "never ran" distinct from a successful exit of 0.
int WeekThroughStep6::sampleExit_ = -1;
Root WeekThroughStep6::friday_, WeekThroughStep6::monday_;
std::map<std::string, std::string> WeekThroughStep6::mondayFormationsBefore_;
int WeekThroughStep6::secondMondayExit_ = -1;

TEST_F(WeekThroughStep6, FridayListsEveryRaceOfTheWeekAndWritesNoVenueDayTable) {
  // The Friday root lists 72 races, none with final results, and must write no venue-day table.
  CheckRoot(friday_, 72, "no");
  EXPECT_TRUE(Tables(friday_).empty());
  // The summary shows no table lines either.
  EXPECT_TRUE(Prefixed(Prefixed(friday_.out, "summary: "), "kaitekiPC.txt: ").empty());
}

TEST_F(WeekThroughStep6, MondayListsThePaidRacesAndItsRowsStayInLine) {
  // Monday lists 71 races: six venue-days, one of which has only 11 races, giving 5·12+11.
  const std::vector<std::string> keys = CheckRoot(monday_, 71, "yes");
  const std::vector<std::string> details =
      SplitLines(ReadFileBytes(monday_.app / "RACETHISWEEKNSYOSAI.dat").value_or(""));
  // Each RACEID.txt line is a longer id. Its first 10 characters plus characters 14–15 give the
  // key, so "2026121405030411" maps to "202612140511".
  const std::vector<std::string> ids = SplitLines(ReadFileBytes(monday_.app / "SOKUDO" / "RACEID.txt").value_or(""));
  const std::vector<Record> payouts = Records(monday_.app / "HRTHISWEEKN.dat", PayoutLayout());
  ASSERT_EQ(details.size(), keys.size());
  ASSERT_EQ(ids.size(), keys.size());
  ASSERT_EQ(payouts.size(), keys.size());
  // Row i of each of the three files must name the same race as key i, so the files stay aligned
  // by position.
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(RaceKeyOf(payouts[i]), keys[i]) << i;
    EXPECT_EQ(SplitLine(details[i]).at(0), keys[i]) << i;
    EXPECT_EQ(ids[i].substr(0, 10) + ids[i].substr(14, 2), keys[i]) << i;
  }
}

TEST_F(WeekThroughStep6, MondayGivesEachVenueDayItsTwoTablesForTwelveRaces) {
  std::map<std::string, int> races;  // venue-day key: races paid
  // Groups paid races by the first 14 characters of the race id, one group per venue-day.
  for (const Record& p : Records(monday_.app / "HRTHISWEEKN.dat", PayoutLayout())) ++races[JvRaceIdOf(p).substr(0, 14)];
  ASSERT_EQ(races.size(), 6u);
  std::set<std::string> expected;
  int shortDays = 0;
  for (const auto& [day, count] : races) {
    expected.insert(day + "kaiteki.txt");
    expected.insert(day + "kaitekiPC.txt");
    // The comparison adds 1 for each day with exactly 11 paid races.
    shortDays += count == 11;
    // R is the number of the day's last race, 12 also on the day without its race 7.
    const std::vector<std::string> kinds =
        SplitLines(ReadFileBytes(monday_.app / "TEKICHU" / (day + "kaitekiPC.txt")).value_or(""));
    // The PC table has 8 lines. Its third line, converted from CP932, lists 12 for each of the 11
    // kinds.
    ASSERT_EQ(kinds.size(), 8u) << day;
    EXPECT_EQ(Cp932ToUtf8(kinds[2]), "\"予想R数\",12,12,12,12,12,12,12,12,12,12,12") << day;
    EXPECT_EQ(LineCount(monday_.app / "TEKICHU" / (day + "kaiteki.txt")), 9u) << day;
  }
  EXPECT_EQ(shortDays, 1);
  // Set equality fails on an extra table as well as on a missing one.
  EXPECT_EQ(Tables(monday_), expected);

  // The summary shows the first venue-day's kaitekiPC.txt.
  const std::vector<std::string> table = Prefixed(Prefixed(monday_.out, "summary: "), "kaitekiPC.txt: ");
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table[2], "\"予想R数\",12,12,12,12,12,12,12,12,12,12,12");
}

TEST_F(WeekThroughStep6, ASecondMondayRunLeavesTheFormationFilesAsTheyWere) {
  // The snapshot must not be empty, or the comparison would prove nothing. Map equality checks
  // bytes, and it also catches any file added or removed.
  EXPECT_EQ(secondMondayExit_, 0);
  ASSERT_FALSE(mondayFormationsBefore_.empty());
  EXPECT_EQ(FolderFiles(monday_.app / "SANRENPUKU"), mondayFormationsBefore_);
}

}  // namespace
}  // namespace konshu
