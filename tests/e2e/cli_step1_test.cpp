// The konshu program on the command line: the load step and step 1 on a
// replay folder, its printed texts and its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/record_builder.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::TempDir;

using testing::ProgramOutcome;
using testing::ShellQuoted;

std::string Quoted(const std::string& s) { return ShellQuoted(s); }

// Runs the built konshu with `args`, handing it the test's temporary folder, and returns its exit
// code and its printed output.
ProgramOutcome RunKonshu(const TempDir& work, const std::string& args) {
  return testing::RunBuiltProgram("konshu", args, work.path());
}

// Each test gets its own temporary folder: an application folder with the two OPTION1N files, and
// a replay root of two recorded files that hold races 11 and 12 of one day, so a full load of the
// week gives two race records.
class CliStep1 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app() / "OPTION1N");
    ASSERT_TRUE(WriteFileBytes(app() / "OPTION1N" / "KYOSOBA.dat", "w"));  // written now: no age reminder
    ASSERT_TRUE(WriteFileBytes(app() / "OPTION1N" / "STALLION.dat", "s"));
    ASSERT_TRUE(testing::WriteReplayFile(
        root() / "TOKURACETCVNRCVN" / "RA01",
        {RecordBuilder::Of("RA", '2').Raw("RaceId", "2026051606030511").bytes(),
         RecordBuilder::Of("SE", '2').Raw("RaceId", "2026051606030511").Raw("Umaban", "01").bytes()}));
    // The second race sits in a file of its own, so a count of 2 shows that both recorded files
    // were read.
    ASSERT_TRUE(testing::WriteReplayFile(root() / "TOKURACETCVNRCVN" / "RA02",
                                         {RecordBuilder::Of("RA", '2').Raw("RaceId", "2026051606030512").bytes()}));
  }
  std::filesystem::path app() const { return work_ / "app"; }
  std::filesystem::path root() const { return work_ / "replay"; }
  // Step 1 unless told otherwise; both paths are quoted for the shell, so a folder name with
  // spaces stays one argument.
  std::string Args(const std::string& steps = "1") const {
    return "run --folder " + Quoted(app().string()) + " --source " + Quoted(root().string()) + " --steps " + steps;
  }
  // Counts whole race records in the week race file that step 1 writes.
  int64_t WeekRaces() const {
    return RecordFile(app() / "RATHISWEEKN.dat", kRaceDetailSize, RecordFile::Mode::ReadOnly).Count();
  }

  TempDir work_;
};

// The four lines come in a fixed order: the weights label, the reminder, and then step 1's start
// and end texts.
TEST_F(CliStep1, RunsTheLoadStepAndStep1PrintingEveryText) {
  ProgramOutcome o = RunKonshu(work_, Args());
  EXPECT_EQ(o.exitCode, 0) << o.err;
  ASSERT_EQ(o.out.size(), 4u);
  // Only a prefix is compared, because the label goes on with a date that changes.
  EXPECT_EQ(o.out[0].rfind("Label1: 予想因子ウエイトは展開されています。作成日は ", 0), 0u);
  EXPECT_EQ(o.out[1], "Text2: 今週の結果は必ず前に今週の予想の3つの操作を行って下さい。");
  EXPECT_EQ(o.out[2], "Text1: 今週開催取得開始しました。しばらくお待ち下さい。。。。。");
  EXPECT_EQ(o.out[3], "Text1: 今週開催取得終了");
  EXPECT_EQ(WeekRaces(), 2);
  EXPECT_TRUE(std::filesystem::is_directory(app() / "miroz_tandel_pdf"));
}

// The cases share one application folder, so the order matters: the two failing runs come first,
// while no week file exists yet, and the third, which succeeds, then leaves both races.
TEST_F(CliStep1, ExitCodeTellsErrorsFromReports) {
  struct Case {
    const char* conf;
    int exitCode;
    const char* message;
    int64_t races;
  };
  const std::vector<Case> cases = {
      // After an error the week files stay as they were (here: none yet).
      {"read_error = 2 -502\n", 1, "message: JVReadエラー。 RC=-502", 0},
      {"download_count = 3\ndownload_fail = -502 2\n", 1, "message: ダウンロード失敗。RC=-502", 0},
      {"download_count = 3\n", 0, nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf);
    // Each case overwrites the replay's settings, so no setting carries over into the next case.
    ASSERT_TRUE(WriteFileBytes(root() / "replay.conf", c.conf));
    ProgramOutcome o = RunKonshu(work_, Args());
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
    std::vector<std::string> messages;
    for (const std::string& line : o.out)
      if (line.rfind("message: ", 0) == 0) messages.push_back(line);
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(WeekRaces(), c.races);
  }
}

TEST_F(CliStep1, NoDataIsAReportNotAnError) {
  // A replay root with real-time data only: nothing for the week.
  std::filesystem::remove_all(root() / "TOKURACETCVNRCVN");
  std::filesystem::create_directories(root() / "0B12");
  ProgramOutcome o = RunKonshu(work_, Args());
  EXPECT_EQ(o.exitCode, 0);
  // The no-data message comes between step 1's start text and its end text.
  EXPECT_EQ(o.out.at(3), "message: 該当するデータがありません。");
  EXPECT_EQ(o.out.at(4), "Text1: 今週開催取得終了");
}

TEST_F(CliStep1, SourceDefaultsToTheOneKeptInTheApplicationFolder) {
  std::filesystem::create_directories(app());
  // Only the file kept in the application folder names the root here, with a CR LF line end,
  // because no --source is given.
  ASSERT_TRUE(WriteFileBytes(app() / "JVLINK.ini", "replay_root=" + root().string() + "\r\n"));
  ProgramOutcome o = RunKonshu(work_, "run --steps 1 --folder " + Quoted(app().string()));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(WeekRaces(), 2);
}

TEST_F(CliStep1, BadArgumentsGiveTheUsage) {
  // In order: an unknown step, a trailing comma, no steps, no folder, a folder that is not there,
  // a folder with no value, an unknown option and an unknown command.
  const std::vector<std::string> bad = {
      Args("9"),
      Args("1,"),
      "run --folder " + Quoted(app().string()),
      "run --steps 1",
      "run --folder " + Quoted((work_ / "nowhere").string()) + " --steps 1",
      "run --folder",
      "run --colour red",
      "walk",
  };
  for (const std::string& args : bad) {
    SCOPED_TRACE(args);
    ProgramOutcome o = RunKonshu(work_, args);
    // Each bad call ends with 2: the usage goes to the error stream and nothing goes to the
    // output.
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("usage: konshu"), std::string::npos);
    EXPECT_TRUE(o.out.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(app() / "KAIME"));  // nothing ran
}

}  // namespace
}  // namespace konshu
