// The race days on the sample week as the user runs them: this week's odds
// and their tables, then on Sunday morning the scratch processing, the
// real-time odds and their tables, and the real-time results.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::ShellQuoted;
using testing::TempDir;

constexpr const char* kCancelledRace = "2026121309050407";
constexpr const char* kScratchedRace = "2026121206050303";

class RaceDays : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    sampleExit_ = testing::RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(work_->path().string()),
                                           work_->path()).exitCode;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  static testing::ProgramOutcome Run(const std::filesystem::path& app, const std::string& root,
                                     const std::string& steps) {
    if (!std::filesystem::exists(app))
      std::filesystem::copy(work_->path() / "app", app, std::filesystem::copy_options::recursive);
    return testing::RunBuiltProgram("konshu",
                                    "run --folder " + ShellQuoted(app.string()) + " --source " +
                                        ShellQuoted((work_->path() / root).string()) + " --steps " + steps,
                                    work_->path());
  }
  static bool Printed(const testing::ProgramOutcome& o, const std::string& line) {
    for (const std::string& l : o.out)
      if (l == line) return true;
    return false;
  }
  static TempDir* work_;
  static int sampleExit_;
};

TempDir* RaceDays::work_ = nullptr;
int RaceDays::sampleExit_ = -1;

std::vector<std::string> Records(const std::filesystem::path& file, int length) {
  RecordFile f(file, length, RecordFile::Mode::ReadOnly);
  std::vector<std::string> out;
  for (int64_t n = 1; n <= f.Count(); ++n) out.push_back(*f.Read(n));
  return out;
}

std::vector<std::string> LinesOf(const std::filesystem::path& file) {
  return ReadLines(file).value_or(std::vector<std::string>{});
}

TEST_F(RaceDays, MondaysOddsGiveATableOfEveryRaceAndBetType) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "monday-app";
  const testing::ProgramOutcome o = Run(app, "replay-monday", "1,2,odds,oddstables");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(Printed(o, "QELFOTHISWEEKNWKT.Text1: オッズ取得完了"));
  EXPECT_TRUE(Printed(o, "QELFOTHISWEEKNWKT.Text1: 3連単オッズ取得完了"));
  EXPECT_TRUE(Printed(o, "Text2: 今週のオッズ処理終了"));
  // Three races are announced twice: 75 lines, 72 races with tables per bet type.
  EXPECT_TRUE(Printed(o, "summary: odds tables 馬連: 72 (source lines 75)"));
  EXPECT_TRUE(Printed(o, "summary: odds tables 3連単: 72 (source lines 75)"));
  EXPECT_EQ(LinesOf(app / "KAIME" / "202612120601SANRENTANODDS.dat").size(), 6859u);
  EXPECT_EQ(LinesOf(app / "KAIME" / "202612120601UMARENODDS.dat").size(), 361u);
}

TEST_F(RaceDays, SundayScratchRealTimeOddsAndResults) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "sunday-app";
  testing::ProgramOutcome o = Run(app, "replay-sunday", "1,2,odds,oddstables");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // The race that lost a horse on race day, and the cancelled race.
  const std::filesystem::path scratched = app / "KAIME" / "202612120603UMARENODDS.dat";
  const std::filesystem::path cancelled = app / "KAIME" / "202612130907UMARENODDS.dat";
  const std::string weekTable = ReadFileBytes(scratched).value_or("");
  ASSERT_FALSE(weekTable.empty());
  int weekOdds = 0;
  for (const std::string& v : LinesOf(cancelled)) weekOdds += v != "0";
  EXPECT_GT(weekOdds, 0);

  // Before the scratch processing the real-time odds take in every race of
  // the sorted file: the scratched horse's dashes and the cancelled race's
  // asterisks read as 0.
  o = Run(app, "replay-sunday", "II,IV");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::vector<std::string> realTime = LinesOf(scratched);
  ASSERT_EQ(realTime.size(), 361u);
  EXPECT_NE(ReadFileBytes(scratched).value_or(""), weekTable);
  for (int b = 2; b <= 18; ++b) EXPECT_EQ(realTime[static_cast<size_t>(19 + b)], "0") << b;  // pairs of horse 1
  for (const std::string& v : LinesOf(cancelled)) EXPECT_EQ(v, "0");

  o = Run(app, "replay-sunday", "2,scratch,4,5,II,IV,III");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(Printed(o, "CHUSIRIALTIME.Text1: 中止処理中。。"));
  EXPECT_TRUE(Printed(o, "CHUSIRIALTIME.Text1: 中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"));
  EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報オッズ取得完了"));
  EXPECT_TRUE(Printed(o, "Text3: 速報オッズ処理終了"));
  EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了"));

  // The cancelled race is in no sorted race record; the scratched runner in no sorted runner record.
  const Layout& ra = RaceDetailLayout();
  for (const std::string& r : Records(app / "RATHISWEEKNNEW.dat", kRaceDetailSize)) {
    EXPECT_NE(ExtractField(r, ra["RaceId"]), kCancelledRace);
    EXPECT_NE(ExtractField(r, ra["DataKind"]), "1");
  }
  const Layout& se = RaceRunnerLayout();
  int scratchedRace = 0;
  for (const std::string& r : Records(app / "SETHISWEEKNNEW.dat", kRaceRunnerSize)) {
    EXPECT_NE(ExtractField(r, se["RaceId"]), kCancelledRace);
    if (ExtractField(r, se["RaceId"]) != kScratchedRace) continue;
    ++scratchedRace;
    EXPECT_NE(ExtractField(r, se["Umaban"]), "01");
  }
  EXPECT_GT(scratchedRace, 0);
  // The working copy keeps the cancelled records.
  int cancelledInCopy = 0;
  for (const std::string& r : Records(app / "RATHISWEEKNNEWd.dat", kRaceDetailSize))
    cancelledInCopy += ExtractField(r, ra["DataKind"]) == "9";
  EXPECT_GE(cancelledInCopy, 1);

  // Saturday's 36 payouts per fetch of the run: the scratch's and Ⅲ's.
  const std::vector<std::string> payouts = Records(app / "HRRIALTIME.dat", kPayoutSize);
  EXPECT_EQ(payouts.size(), 72u);
  std::set<std::string> races;
  for (const std::string& p : payouts) races.insert(p.substr(11, 8));
  EXPECT_EQ(races, std::set<std::string>{"20261212"});
  EXPECT_TRUE(Printed(o, "summary: race day 20261212: races 36, runners 457, payouts 36"));
  EXPECT_TRUE(Printed(o, "summary: cancelled races: 092026050407"));
}

}  // namespace
}  // namespace konshu
