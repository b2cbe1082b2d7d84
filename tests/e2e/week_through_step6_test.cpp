// The sample week through step ⑥ as the user runs it: `konshu run --steps
// 1,2,4,5,6` on the Friday root and, in a copy of the fresh application
// folder, on the Monday root. Every listed race gets its race file with a
// record per runner and its sorted list with ranks 1..n; on Monday the rows
// of the three list files stay in line with the payout records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/horserecord.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct Root {
  fs::path app;
  int exitCode = -1;
  std::vector<std::string> out;
};

std::vector<std::string> Prefixed(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

std::vector<Record> Records(const fs::path& file, const Layout& layout) {
  std::vector<Record> out;
  const std::string bytes = ReadFileBytes(file).value_or("");
  const size_t len = static_cast<size_t>(layout.size());
  for (size_t at = 0; at + len <= bytes.size(); at += len) out.emplace_back(layout, bytes.substr(at, len));
  return out;
}

class WeekThroughStep6 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    const fs::path dir = work_->path();
    const auto sample = testing::RunBuiltProgram("konshu-sample", "--out " + testing::ShellQuoted(dir.string()), dir);
    sampleExit_ = sample.exitCode;
    if (sampleExit_ != 0) return;
    fs::copy(dir / "app", dir / "app-monday", fs::copy_options::recursive);
    for (Root* root : {&friday_, &monday_}) {
      const bool isMonday = root == &monday_;
      root->app = dir / (isMonday ? "app-monday" : "app");
      const fs::path source = dir / (isMonday ? "replay-monday" : "replay-friday");
      const auto run = testing::RunBuiltProgram(
          "konshu",
          "run --folder " + testing::ShellQuoted(root->app.string()) + " --source " +
              testing::ShellQuoted(source.string()) + " --steps 1,2,4,5,6",
          dir);
      root->exitCode = run.exitCode;
      root->out = run.out;
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(sampleExit_, 0) << "konshu-sample failed"; }

  // The checks every root must pass; returns the listed race keys.
  static std::vector<std::string> CheckRoot(const Root& root, size_t races, const char* resultsFinal) {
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
    for (const std::string& l : summary) std::printf("%s\n", l.c_str());

    std::vector<std::string> keys;
    for (const std::string& line : SplitLines(ReadFileBytes(root.app / "RACETHISWEEKN.dat").value_or("")))
      keys.push_back(SplitLine(line).at(0));
    EXPECT_EQ(keys.size(), races);

    // The runners of each listed race, by horse number.
    std::map<std::string, std::set<int>> runners;
    for (const Record& s : Records(root.app / "SETHISWEEKNNEW.dat", RaceRunnerLayout()))
      runners[RaceKeyOf(s)].insert(static_cast<int>(WholeNumber(s.View("Umaban")).value_or(0)));

    const Layout& h = HorseRaceRecordLayout();
    for (const std::string& key : keys) {
      const std::string race = ReadFileBytes(root.app / "RACE" / (key + ".dat")).value_or("<missing>");
      EXPECT_EQ(race.size() % 24022, 0u) << key;
      const int n = static_cast<int>(race.size() / 24022);
      const std::set<int>& expected = runners[key];
      EXPECT_FALSE(expected.empty()) << key;
      if (expected.empty()) continue;
      EXPECT_EQ(n, *expected.rbegin()) << key;
      for (int horse : expected) {
        if (race.size() < static_cast<size_t>(horse) * 24022) break;
        const Record r(h, race.substr(static_cast<size_t>(horse - 1) * 24022, 24022));
        EXPECT_EQ(WholeNumber(r.View(h.At("RunUmaban", 0))).value_or(0), horse) << key;
      }
      // Ranks 1..n, one line per horse.
      std::set<int> ranks;
      const std::vector<std::string> sorted =
          SplitLines(ReadFileBytes(root.app / "KAIME" / (key + "SORT.dat")).value_or(""));
      EXPECT_EQ(sorted.size(), static_cast<size_t>(n)) << key;
      for (const std::string& line : sorted) ranks.insert(static_cast<int>(WholeNumber(SplitLine(line).at(3)).value_or(0)));
      EXPECT_EQ(ranks.size(), static_cast<size_t>(n)) << key;
      if (!ranks.empty()) {
        EXPECT_EQ(*ranks.begin(), 1) << key;
        EXPECT_EQ(*ranks.rbegin(), n) << key;
      }
    }
    return keys;
  }

  static TempDir* work_;
  static int sampleExit_;
  static Root friday_, monday_;
};

TempDir* WeekThroughStep6::work_ = nullptr;
int WeekThroughStep6::sampleExit_ = -1;
Root WeekThroughStep6::friday_, WeekThroughStep6::monday_;

TEST_F(WeekThroughStep6, FridayListsEveryRaceOfTheWeek) { CheckRoot(friday_, 72, "no"); }

TEST_F(WeekThroughStep6, MondayListsThePaidRacesAndItsRowsStayInLine) {
  const std::vector<std::string> keys = CheckRoot(monday_, 71, "yes");
  const std::vector<std::string> details =
      SplitLines(ReadFileBytes(monday_.app / "RACETHISWEEKNSYOSAI.dat").value_or(""));
  const std::vector<std::string> ids = SplitLines(ReadFileBytes(monday_.app / "SOKUDO" / "RACEID.txt").value_or(""));
  const std::vector<Record> payouts = Records(monday_.app / "HRTHISWEEKN.dat", PayoutLayout());
  ASSERT_EQ(details.size(), keys.size());
  ASSERT_EQ(ids.size(), keys.size());
  ASSERT_EQ(payouts.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(RaceKeyOf(payouts[i]), keys[i]) << i;
    EXPECT_EQ(SplitLine(details[i]).at(0), keys[i]) << i;
    EXPECT_EQ(ids[i].substr(0, 10) + ids[i].substr(14, 2), keys[i]) << i;
  }
}

}  // namespace
}  // namespace konshu
