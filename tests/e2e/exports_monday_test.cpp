// The sheet variants and CSV exports of step ⑥ on the sample week's Monday
// root (`konshu run --steps 1,2,4,5,6`): every count below is taken from
// the sample's own files (payout records, race files), not from the run.
#include <gtest/gtest.h>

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
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read is taken as empty text, so the count checks below report a mismatch
// instead of throwing.
std::vector<std::string> Lines(const fs::path& file) { return SplitLines(ReadFileBytes(file).value_or("")); }

// The race as the sample's files give it.
struct SampleRace {
  std::string key;     // RaceKey
  std::string id;      // JvRaceId
  int horses = 0;      // records of its race file
  int64_t registered;  // run 0's registered-runner count
  // The whole payout slice of this race, which the win, place and trifecta checks read field by
  // field.
  Record payout{PayoutLayout()};
};

// The sample week is built and run once for the whole suite, and every test reads the same app
// folder. A failed build or run shows up in each test's SetUp, not here.
class ExportsOnMonday : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new testing::TempDir();
    const fs::path dir = work_->path();
    const auto sample = testing::RunBuiltProgram("konshu-sample", "--out " + testing::ShellQuoted(dir.string()), dir);
    // Returning here leaves races_ empty and runExit_ at -1, so SetUp fails every test with "no
    // sample week".
    if (sample.exitCode != 0) return;
    app_ = dir / "app";
    const auto run = testing::RunBuiltProgram(
        "konshu",
        "run --folder " + testing::ShellQuoted(app_.string()) + " --source " +
            testing::ShellQuoted((dir / "replay-monday").string()) + " --steps 1,2,4,5,6",
        dir);
    runExit_ = run.exitCode;
    // rfind at position 0 is a starts-with test, and the last matching line is the one kept.
    for (const std::string& line : run.out)
      if (line.rfind("summary: files:", 0) == 0) filesLine_ = line;

    const std::string bytes = ReadFileBytes(app_ / "HRTHISWEEKN.dat").value_or("");
    const Layout& h = HorseRaceRecordLayout();
    // The payout file is cut into 719-byte slices. A shorter tail is skipped by the loop
    // condition, so a 1440-byte file gives two races.
    for (size_t at = 0; at + 719 <= bytes.size(); at += 719) {
      SampleRace race;
      race.payout = Record(PayoutLayout(), bytes.substr(at, 719));
      race.key = RaceKeyOf(race.payout);
      race.id = JvRaceIdOf(race.payout);
      const std::string file = ReadFileBytes(app_ / "RACE" / (race.key + ".dat")).value_or("");
      // Only whole 24022-byte records are counted. A 48044-byte file gives 2 horses, and a missing
      // file gives 0.
      race.horses = static_cast<int>(file.size() / 24022);
      race.registered =
          file.empty() ? 0 : WholeNumber(Record(h, file.substr(0, 24022)).View(h.At("RunRegisteredCount", 0))).value_or(0);
      races_.push_back(race);
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(races_.empty()) << "no sample week";
    ASSERT_EQ(runExit_, 0);
  }
  static std::map<std::string, std::vector<SampleRace>> Days() {
    std::map<std::string, std::vector<SampleRace>> days;
    // Days are keyed by the first 14 characters of the race id, the prefix of the TEKICHU file
    // names. std::map sorts the days, and races keep their payout-file order within a day.
    for (const SampleRace& r : races_) days[r.id.substr(0, 14)].push_back(r);
    return days;
  }

  static testing::TempDir* work_;
  static fs::path app_;
  static int runExit_;
  static std::string filesLine_;
  static std::vector<SampleRace> races_;
};

testing::TempDir* ExportsOnMonday::work_ = nullptr;
fs::path ExportsOnMonday::app_;
// -1 makes SetUp's exit-code check fail when the run never happened.
int ExportsOnMonday::runExit_ = -1;
std::string ExportsOnMonday::filesLine_;
std::vector<SampleRace> ExportsOnMonday::races_;

TEST_F(ExportsOnMonday, PcSheetAndHitFileHoldEveryRaceOfTheirDay) {
  for (const auto& [day, races] : Days()) {
    size_t sheetLines = 2;
    // Two header lines, then per race 2 lines, one per horse, and 15 more. Races of 10 and 12
    // horses give 2 + 27 + 29 = 58.
    for (const SampleRace& r : races) sheetLines += 2 + static_cast<size_t>(r.horses) + 15;
    EXPECT_EQ(Lines(app_ / "TEKICHU" / (day + "lupRCMPC.txt")).size(), sheetLines) << day;
    // Every payout record is its race's own: three hit-file lines a race.
    EXPECT_EQ(Lines(app_ / "TEKICHU" / (day + "tekichuPC.txt")).size(), 2 + 3 * races.size()) << day;
    EXPECT_FALSE(fs::exists(app_ / "TEKICHU" / (day + "lupPC.txt"))) << day;
  }
}

TEST_F(ExportsOnMonday, PlanWidthsFollowTheCountAndTheLevelOfEachRace) {
  std::set<std::string> sides;  // of RaceLevel 31, for races of 8 or more registered
  std::set<int64_t> counts;     // registered counts met
  for (const auto& [day, races] : Days()) {
    const std::vector<std::string> lines = Lines(app_ / "TEKICHU" / (day + "lupRCMPC.txt"));
    // Each race's block starts after the two header lines. The ASSERT_LT against size + 1 checks
    // that the whole block fits.
    size_t at = 2;
    for (const SampleRace& r : races) {
      ASSERT_LT(at + 2 + r.horses + 15, lines.size() + 1) << r.key;
      const std::vector<std::string> rc = SplitLine(lines[at]);
      ASSERT_EQ(rc.size(), 13u) << r.key;
      const int64_t level = WholeNumber(rc[10]).value_or(0);
      // The UF2 line is the 4th line after the horse rows, and the box line is the 15th.
      const std::vector<std::string> uf2 = SplitLine(lines[at + 2 + static_cast<size_t>(r.horses) + 3]);
      const std::vector<std::string> sbx = SplitLine(lines[at + 2 + static_cast<size_t>(r.horses) + 14]);
      ASSERT_EQ(uf2.at(0), "UF2") << r.key;
      // The widths of the plan table, held to the ranks the race has.
      const int64_t n = r.registered;
      // For n = 9, level 25 gives widths 7 and 6, and level 31 gives 6 and 5. For n = 5 both
      // widths are 5.
      int64_t quinella = n <= 4 ? 4 : n == 5 ? 5 : n <= 7 ? 6 : level <= 30 ? 7 : 6;
      int64_t box = n <= 4 ? 4 : n <= 7 ? 5 : level <= 30 ? 6 : 5;
      // A registered count of 0 falls back to the level-only widths of the 8-or-more row.
      if (n == 0) quinella = level <= 30 ? 7 : 6, box = level <= 30 ? 6 : 5;
      // The fields after the tag are capped at the horses in the file, so a 3-horse file with n =
      // 8 expects 3.
      EXPECT_EQ(static_cast<int64_t>(uf2.size()) - 1, std::min<int64_t>(quinella, r.horses)) << r.key;
      EXPECT_EQ(static_cast<int64_t>(sbx.size()) - 1, std::min<int64_t>(box, r.horses)) << r.key;
      if (n >= 8) sides.insert(level <= 30 ? "wide" : "narrow");
      counts.insert(n);
      at += 2 + static_cast<size_t>(r.horses) + 15;
    }
  }
  // Both level sides must be met among races of 8 or more, or the test shows nothing about the
  // level rule.
  EXPECT_EQ(sides, (std::set<std::string>{"wide", "narrow"}));
  // The rows of five, six and seven registered runners are reached too.
  for (int64_t n : {5, 6, 7}) EXPECT_TRUE(counts.count(n)) << n;
}

TEST_F(ExportsOnMonday, TwiSheetHasEachRaceWithItsPayoutLines) {
  for (const auto& [day, races] : Days()) {
    size_t rc = 0, kk = 0, ks3 = 0;
    for (const std::string& line : Lines(app_ / "TEKICHU" / (day + "twiRCM.txt"))) {
      const std::vector<std::string> f = SplitLine(line);
      rc += f[0] == "RC";
      kk += f[0] == "KK";
      // Only KS lines whose second field is "3" count. These are matched against races whose
      // trifecta combination starts with a nonzero number.
      ks3 += f[0] == "KS" && f[1] == "3";
    }
    size_t trifectas = 0;
    for (const SampleRace& r : races)
      trifectas += LeadingNumber(r.payout.View(PayoutLayout().At("Sanrentan", 0, "Kumi"))) != 0;
    EXPECT_EQ(rc, races.size()) << day;
    // Five KK lines are expected per race.
    EXPECT_EQ(kk, 5 * races.size()) << day;
    EXPECT_EQ(ks3, trifectas) << day;
  }
}

// The raw payout of the entry of `kind` that names horse h, from the
// race's payout record.
std::string EntryOf(const Record& payout, const char* kind, int slots, int64_t h) {
  std::string value;
  // If horse h is in several slots, the last one wins. If it is in none, the result is empty, as
  // the sheet's cell must then be.
  for (int s = 0; s < slots; ++s)
    if (WholeNumber(payout.View(PayoutLayout().At(kind, s, "Umaban"))) == h)
      value = payout.Get(PayoutLayout().At(kind, s, "Haito"));
  return value;
}

TEST_F(ExportsOnMonday, WinPlaceSheetsCarryTheHorsesOwnPayoutsAndTheDayTallyCountsThem) {
  for (const auto& [day, races] : Days()) {
    std::map<std::string, const SampleRace*> byNo;
    // Characters 10–11 of the race key are the two-digit race number, which is also what the
    // sheet's race column yields.
    for (const SampleRace& r : races) byNo[r.key.substr(10, 2)] = &r;
    for (const char* file : {"TANFUKU/", "TANFUKU2/"}) {
      const bool first = std::string(file) == "TANFUKU/";
      // The two folders hold the same sheet under different file names, and each is checked
      // against its own tally columns.
      const std::vector<std::string> lines = Lines(app_ / (file + day + (first ? "tnfkRCM.csv" : "tnfkRCM2.csv")));
      ASSERT_EQ(lines.size(), 2 + races.size()) << file << day;
      int64_t wins = 0, places = 0;
      for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> f = SplitLine(lines[i]);
        ASSERT_EQ(f.size(), 19u);
        // In UTF-8 "第" takes three bytes, so substr(3, 2) is the two digits of the race number.
        const std::string raceNo = Cp932ToUtf8(f[1]).substr(3, 2);  // "第11R"
        ASSERT_TRUE(byNo.count(raceNo)) << lines[i];
        const int64_t h = WholeNumber(f[3]).value_or(0);
        EXPECT_EQ(f[7], EntryOf(byNo[raceNo]->payout, "Tansho", 3, h)) << day << " race " << raceNo;
        EXPECT_EQ(f[8], EntryOf(byNo[raceNo]->payout, "Fukusho", 5, h)) << day << " race " << raceNo;
        // A non-empty payout cell counts as a hit for the day's tally.
        wins += !f[7].empty();
        places += !f[8].empty();
      }
      // 単勝1, 複勝1 (or 単勝2, 複勝2) hit counts of the day's kaitekiPC.txt.
      const std::vector<std::string> table = Lines(app_ / "TEKICHU" / (day + "kaitekiPC.txt"));
      ASSERT_GE(table.size(), 4u) << day;
      // The fourth line is the hit row: columns 1–2 belong to the first variant, 3–4 to the
      // second.
      const std::vector<std::string> hits = SplitLine(table[3]);
      ASSERT_EQ(Cp932ToUtf8(hits[0]), "的中R数");
      EXPECT_EQ(WholeNumber(hits[first ? 1 : 3]).value_or(-1), wins) << day;
      EXPECT_EQ(WholeNumber(hits[first ? 2 : 4]).value_or(-1), places) << day;
    }
  }
}

TEST_F(ExportsOnMonday, TicketsAndExternalIndexPerRaceAndDate) {
  CodeTable codes;
  ASSERT_TRUE(LoadCodeTable(app_ / "JRACODE" / "CodeTable.csv", codes));
  std::map<std::string, std::vector<std::string>> byDate;  // expected line starts
  std::map<std::string, std::vector<int>> horsesByDate;
  for (const SampleRace& r : races_) {
    // The name is six characters of the key from offset 2, the course name found in table "2001"
    // for key characters 8–9, then the race number and "R.csv".
    const std::string ticket = r.key.substr(2, 6) + CourseNameForFile(LookupCode(codes, "2001", r.key.substr(8, 2), 4), r.key) +
                               r.key.substr(10, 2) + "R.csv";
    const std::vector<std::string> lines = Lines(app_ / "TANSHO" / ticket);
    // A race has at most two ticket lines, and a race without horses has none.
    ASSERT_EQ(lines.size(), static_cast<size_t>(std::min(r.horses, 2))) << ticket;
    for (const std::string& line : lines)
      EXPECT_EQ(line.substr(0, 18), r.key.substr(0, 8) + "," + r.key.substr(8, 2) + "," + r.key.substr(10, 2) + ",01,")
          << ticket;
    // Races without horses get no line in the date's SOKUDO file.
    if (r.horses > 0) {
      byDate[r.key.substr(0, 8)].push_back(r.id);
      horsesByDate[r.key.substr(0, 8)].push_back(r.horses);
    }
  }
  EXPECT_TRUE(fs::is_empty(app_ / "FUKUSHO"));
  for (const auto& [date, ids] : byDate) {
    const std::vector<std::string> lines = Lines(app_ / "SOKUDO" / ("HR" + date + ".csv"));
    ASSERT_EQ(lines.size(), ids.size()) << date;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::vector<std::string> f = SplitLine(lines[i]);
      EXPECT_EQ(f[0], ids[i]) << date;
      // Each line is the race id followed by two fields per horse, so a 10-horse race has 21
      // fields.
      EXPECT_EQ(f.size(), 1 + 2 * static_cast<size_t>(horsesByDate[date][i])) << date;
    }
  }
  for (const SampleRace& r : races_) EXPECT_FALSE(fs::exists(app_ / "SOKUDO" / (r.id + ".csv"))) << r.id;
  EXPECT_EQ(filesLine_.rfind("summary: files: TEKICHU ", 0), 0u) << filesLine_;
  // TANSHO is counted per race, including races with no horses and no ticket lines.
  EXPECT_NE(filesLine_.find(", TANSHO " + std::to_string(races_.size()) + ","), std::string::npos) << filesLine_;
}

}  // namespace
}  // namespace konshu
