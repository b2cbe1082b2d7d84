// The sample week through step 5 as the user runs it: konshu-sample makes the
// week, `konshu run --steps 1,2,4,5` fetches, structures, fixes and
// calculates it. Every horse of the week must end with an index, and the
// horses of a race must not all share one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/exrecord.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::TempDir;

std::string Quoted(const std::string& s) { return testing::ShellQuoted(s); }

// Runs a program of the build; its output lines and exit code.
int RunProgram(const std::string& program, const std::string& args, const std::filesystem::path& workDir,
               std::vector<std::string>& lines) {
  // The run's output lines are handed back through `lines`, so that SetUpTestSuite can keep them
  // in output_, and the exit code is the return value.
  testing::ProgramOutcome o = testing::RunBuiltProgram(program, args, workDir);
  lines = o.out;
  return o.exitCode;
}

// Reads every record of horse p's extended structure file, found in `app` through ResolveInFolder,
// as fixed kExtendedStructureLength records numbered 1 to Count(). An empty file gives an empty
// vector, which the index test rejects.
std::vector<Record> ReadRuns(const std::filesystem::path& app, const std::string& p) {
  std::vector<Record> runs;
  RecordFile f(ResolveInFolder(app, ExtendedStructureFileName(p)), kExtendedStructureLength, RecordFile::Mode::ReadOnly);
  for (int64_t n = 1; n <= f.Count(); ++n) runs.emplace_back(ExtendedStructureLayout(), *f.Read(n));
  return runs;
}

// A run pass 1 gave codes to: its F1 is neither blanks nor zero bytes.
bool HasCodes(const Record& run) {
  // F1 counts as uncoded when it is all blanks or all zero bytes, whatever its length; either fill
  // makes HasCodes false.
  const std::string f1 = GetFactorCode(run, 1);
  return f1 != std::string(f1.size(), ' ') && f1 != std::string(f1.size(), '\0');
}

// The sample is generated and steps 1, 2, 4 and 5 are run once for the whole suite. Every test
// then reads the same app folder, so none may change it.
class WeekThroughStep5 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    std::vector<std::string> lines;
    sampleExit_ = RunProgram("konshu-sample", "--out " + Quoted(work_->path().string()), work_->path(), lines);
    // When the sample fails, the run is skipped and runExit_ keeps -1, but SetUp reports the
    // sample failure first.
    if (sampleExit_ != 0) return;
    runExit_ = RunProgram("konshu",
                          "run --folder " + Quoted((work_->path() / "app").string()) + " --source " +
                              Quoted((work_->path() / "replay-friday").string()) + " --steps 1,2,4,5",
                          work_->path(), output_);
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  // Both exit codes are asserted before each test, so a failed setup shows as that cause rather
  // than as missing-file errors further on.
  void SetUp() override {
    ASSERT_EQ(sampleExit_, 0) << "konshu-sample failed";
    ASSERT_EQ(runExit_, 0) << "konshu run failed";
  }

  static std::filesystem::path App() { return work_->path() / "app"; }
  // The pedigree numbers of the horse list step 2 writes; a missing file gives an empty list.
  static std::vector<std::string> Horses() {
    return SplitInputValues(ReadFileBytes(App() / "KETTONUMTHISWEEKN.dat").value_or(""));
  }

  static TempDir* work_;
  static int sampleExit_;
  static int runExit_;
  static std::vector<std::string> output_;
};

TempDir* WeekThroughStep5::work_ = nullptr;
int WeekThroughStep5::sampleExit_ = -1;
int WeekThroughStep5::runExit_ = -1;
std::vector<std::string> WeekThroughStep5::output_;

TEST_F(WeekThroughStep5, StepFiveEndsCleanlyAndSaysWhatItComputed) {
  const std::vector<std::string>& out = output_;
  std::vector<std::string> text3;
  // rfind(prefix, 0) == 0 is a starts-with test: it only looks for the prefix at position 0.
  for (const std::string& l : out)
    if (l.rfind("Text3: ", 0) == 0) text3.push_back(l);
  ASSERT_FALSE(text3.empty());
  EXPECT_EQ(text3.front(), "Text3: 計算を開始しました。標準で約10分かります。。。。。。");
  EXPECT_EQ(text3.back(), "Text3: 計算終了");
  const auto summary = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("summary: horses: ", 0) == 0; });
  ASSERT_NE(summary, out.end());
  EXPECT_NE(summary->find("runs computed: "), std::string::npos);
  // The summary lines are printed for whoever runs the test, not checked.
  for (const std::string& l : out)
    if (l.rfind("summary:", 0) == 0) std::printf("%s\n", l.c_str());
}

TEST_F(WeekThroughStep5, EveryHorseHasAnIndexAndTheHorsesOfARaceDiffer) {
  const std::vector<std::string> horses = Horses();
  ASSERT_FALSE(horses.empty());
  std::map<std::string, std::vector<float>> byRace;
  for (const std::string& p : horses) {
    const std::vector<Record> runs = ReadRuns(App(), p);
    ASSERT_FALSE(runs.empty()) << p;
    // The last run in a horse's file is taken as this week's entry; its index is what the race
    // comparison below uses.
    const Record& entry = runs.back();
    EXPECT_TRUE(HasCodes(entry)) << p;
    const float index = GetSpeedValue(entry, 6);
    EXPECT_NE(index, 0.0f) << p;
    // Speed values 5 and 6 of the entry must be exactly equal.
    EXPECT_EQ(GetSpeedValue(entry, 6), GetSpeedValue(entry, 5)) << p;
    byRace[entry.Get("RaceId")].push_back(index);
  }
  int races = 0, tiedPairs = 0;
  for (auto& [race, indexes] : byRace) {
    // A race with one horse of the list can show no difference, so it is left out of the count.
    if (indexes.size() < 2) continue;
    ++races;
    // The set collapses equal indexes, so size minus distinct counts the horses beyond the first
    // at each shared value: indexes {52.1, 52.1, 52.1, 48.0} give 4 − 2 = 2 tied horses.
    const std::set<float> distinct(indexes.begin(), indexes.end());
    EXPECT_GT(distinct.size(), 1u) << "race " << race << ": every horse has the index " << indexes.front();
    tiedPairs += static_cast<int>(indexes.size() - distinct.size());
  }
  EXPECT_GT(races, 0);
  std::printf("%zu horses in %d races; %d horses share their race's index with another\n", horses.size(), races,
              tiedPairs);
}

TEST_F(WeekThroughStep5, FewCodesOfTheComputedRunsFallIntoNoCategory) {
  int runs = 0;
  int64_t codes = 0, none = 0;
  // Indexed by item number 1 to kFactorItemCount, so slot 0 stays unused.
  std::vector<int64_t> noneByItem(kFactorItemCount + 1, 0);
  for (const std::string& p : Horses()) {
    for (const Record& run : ReadRuns(App(), p)) {
      // Runs without F1 codes, or whose first category index text is four blanks, are skipped;
      // every other run adds kFactorItemCount codes.
      if (!HasCodes(run) || GetCategoryIndexText(run, 1) == "    ") continue;  // not computed, or left out
      ++runs;
      for (int k = 1; k <= kFactorItemCount; ++k) {
        ++codes;
        if (GetCategoryIndex(run, k) == 0) {
          ++none;
          ++noneByItem[static_cast<size_t>(k)];
        }
      }
    }
  }
  ASSERT_GT(runs, 0);
  std::printf("%d computed runs, %lld codes, %lld in category 0 (%.2f%%)\n", runs, static_cast<long long>(codes),
              static_cast<long long>(none), 100.0 * static_cast<double>(none) / static_cast<double>(codes));
  for (int k = 1; k <= kFactorItemCount; ++k) {
    if (noneByItem[static_cast<size_t>(k)] > 0)
      std::printf("  item %d: %lld\n", k, static_cast<long long>(noneByItem[static_cast<size_t>(k)]));
  }
  // At most 5% of all codes may land in category 0; with 20,000 codes, 1,000 are allowed.
  EXPECT_LE(static_cast<double>(none), 0.05 * static_cast<double>(codes));
}

}  // namespace
}  // namespace konshu
