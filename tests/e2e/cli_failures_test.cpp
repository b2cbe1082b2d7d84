// The konshu program on the command line when a step fails: the exit code,
// the step that failed and the steps named as not run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/recordfile.h"
#include "support/record_builder.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::ProgramOutcome;
using testing::RecordBuilder;
using testing::ShellQuoted;
using testing::TempDir;

const std::string kRace = "2026051606030511";
const std::string kHorse = "2022100001";

class CliFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app() / "OPTION1N");
    for (const char* name : {"KYOSOBA.dat", "STALLION.dat", "MARE.dat", "HAHAUMA.dat", "KISHUSEISEI.dat",
                             "CHOKYOSEISEI.dat", "HNSKOPTION1N.dat", "KS20190101NEW.dat"}) {
      ASSERT_TRUE(WriteFileBytes(app() / "OPTION1N" / name, ""));
    }
    WriteWeek({});
  }
  // One race with one horse; `extra` records follow.
  void WriteWeek(const std::vector<std::string>& extra) {
    std::vector<std::string> records = {
        RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes(),
        RecordBuilder::Of("SE", '2').Raw("RaceId", kRace).Raw("Umaban", "01").Raw("PedigreeNo", kHorse).bytes(),
        RecordBuilder::Of("UM", '1').Raw("PedigreeNo", kHorse).bytes()};
    records.insert(records.end(), extra.begin(), extra.end());
    std::filesystem::remove_all(root() / "TOKURACETCVNRCVN");
    ASSERT_TRUE(testing::WriteReplayFile(root() / "TOKURACETCVNRCVN" / "RA01", records));
  }
  std::filesystem::path app() const { return work_ / "app"; }
  std::filesystem::path root() const { return work_ / "replay"; }
  ProgramOutcome Run(const std::string& steps) {
    return testing::RunBuiltProgram("konshu",
                                    "run --folder " + ShellQuoted(app().string()) + " --source " +
                                        ShellQuoted(root().string()) + " --steps " + steps,
                                    work_.path());
  }
  static std::vector<std::string> Lines(const ProgramOutcome& o, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : o.out)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  TempDir work_;
};

TEST_F(CliFailures, CleanWeekEndsWithZeroAndRunsEveryStep) {
  ProgramOutcome o = Run("1,2,4,5");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(Lines(o, "Text1: 今週開催取得終了"), std::vector<std::string>{"Text1: 今週開催取得終了"});
  EXPECT_EQ(Lines(o, "Text4: 構造体処理終了"), std::vector<std::string>{"Text4: 構造体処理終了  1"});
  EXPECT_EQ(Lines(o, "Text1: 前日固定終了"), std::vector<std::string>{"Text1: 前日固定終了"});
  EXPECT_EQ(Lines(o, "Text3: 計算終了"), std::vector<std::string>{"Text3: 計算終了"});
  EXPECT_TRUE(Lines(o, "not run:").empty());
}

// Each step that reports a failure ends the run with 1; the steps after it
// are not run and are named.
TEST_F(CliFailures, TheFirstFailedStepStopsTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;             // records added to the week
    const char* conf;                           // replay.conf
    std::filesystem::path blocker;              // a folder in the place of this file
    const char* missingShipped;                 // an OPTION1N file removed
    std::string steps;                          // the steps run (after "1,2" when they do not start with 1)
    std::string closing;                        // the failing step's closing line
    std::string notRun;                         // "" when the failing step is the last
  };
  const std::vector<Case> cases = {
      {"read error", {}, "read_error = 2 -502\n", {}, nullptr, "1,2,4,5", "Text1: 今週開催取得終了",
       "not run: 2, 4, 5 (step 1 failed)"},
      {"damaged record", {"\r\n", "RA short\r\n"}, "", {}, nullptr, "1,2,4,5",
       "Text1: 今週開催取得終了（壊れたレコード RA 1件）（空行 1件）", "not run: 2, 4, 5 (step 1 failed)"},
      {"sorted file not written", {}, "", "RATHISWEEKNNEW.dat", nullptr, "1,2,4,5",
       "Text4: 構造体処理終了  1（書き込めなかったファイル: RATHISWEEKNNEW.dat）", "not run: 4, 5 (step 2 failed)"},
      {"horse file not fixed", {}, "", "UMAGOTOTHISWEEKN/" + kHorse + ".dat", nullptr, "4,5",
       "Text1: 前日固定終了（固定できなかった個別ファイル 1 件: UMAGOTOTHISWEEKN/" + kHorse + ".dat）",
       "not run: 5 (step 4 failed)"},
      {"shipped file missing", {}, "", {}, "MARE.dat", "1,2,4,5", "Text3: 計算終了（統計ファイルがありません: OPTION1N\\MARE.dat）",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(app());
    SetUp();
    WriteWeek(c.extra);
    ASSERT_TRUE(WriteFileBytes(root() / "replay.conf", c.conf));
    if (c.missingShipped) std::filesystem::remove(app() / "OPTION1N" / c.missingShipped);
    if (c.steps[0] != '1') {
      ProgramOutcome first = Run("1,2");
      ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    // A folder in the place of a file (or of its temporary name) keeps it from being written.
    if (!c.blocker.empty()) {
      std::filesystem::remove(app() / c.blocker);
      std::filesystem::create_directories(app() / c.blocker / "x");
    }

    ProgramOutcome o = Run(c.steps);

    EXPECT_EQ(o.exitCode, 1) << o.err;
    ASSERT_FALSE(o.out.empty());
    if (c.notRun.empty()) {
      EXPECT_TRUE(Lines(o, "not run:").empty());
    } else {
      EXPECT_EQ(o.out.back(), c.notRun);
    }
    bool found = false;
    for (const std::string& line : o.out) found = found || line == c.closing;
    EXPECT_TRUE(found) << c.closing;
  }
}

}  // namespace
}  // namespace konshu
