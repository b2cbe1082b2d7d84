// Step ⑥ replaces its files whole: a run stopped between two races (as a
// kill would stop it) or a run on a full disk leaves every file of the
// application folder as the previous complete run left it, and the full
// disk is named in the closing text. The sample week's Monday root, steps 1
// to 5 by the program, step 6 here in the test's process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/appfolder.h"
#include "common/recordfile.h"
#include "prediction/run.h"
#include "support/file_size_limit.h"
#include "support/recording_reporter.h"
#include "support/sample_week_roots.h"
#include "support/tempdir.h"
#include "writers/standard_writers.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;

// Every file under `folder` by its relative name, with a hash of its bytes;
// temporaries are left out (a killed run leaves them for the next one).
std::map<std::string, size_t> Files(const fs::path& folder, size_t* temporaries = nullptr) {
  std::map<std::string, size_t> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    if (e.path().extension() == ".tmp") {
      if (temporaries) ++*temporaries;
      continue;
    }
    files[fs::relative(e.path(), folder).string()] = std::hash<std::string>{}(ReadFileBytes(e.path()).value_or(""));
  }
  return files;
}

// The names whose bytes differ or that only one side has.
std::string Differing(const std::map<std::string, size_t>& a, const std::map<std::string, size_t>& b) {
  std::string names;
  for (const auto& [name, hash] : a)
    if (!b.count(name) || b.at(name) != hash) names += name + " ";
  for (const auto& [name, hash] : b)
    if (!a.count(name)) names += name + "(gone) ";
  return names;
}

// Calls `at` at the event pump of race `race`.
class PumpHook : public testing::RecordingReporter {
 public:
  PumpHook(int race, std::function<void()> at) : race_(race), at_(std::move(at)) {}
  void Pump() override {
    if (++pumps_ == race_) at_();
  }

 private:
  int race_;
  int pumps_ = 0;
  std::function<void()> at_;
};

class Step6Replacement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::TempDir>();
    roots_ = testing::RunSampleWeekRoots(dir_->path(), "1,2,4,5");
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    ASSERT_EQ(roots_.monday.exitCode, 0);
    previous_ = AppFolder::Get();
    AppFolder::Set(roots_.monday.app);
  }
  void TearDown() override { AppFolder::Set(previous_); }

  static std::unique_ptr<testing::TempDir> dir_;
  static testing::SampleWeekRoots roots_;
  std::string previous_;
};

std::unique_ptr<testing::TempDir> Step6Replacement::dir_;
testing::SampleWeekRoots Step6Replacement::roots_;

TEST_F(Step6Replacement, AStoppedRunOrAFullDiskLeavesThePreviousRunsFiles) {
  const fs::path app = roots_.monday.app;
  {
    PredictionsState state;
    testing::RecordingReporter reporter;
    ASSERT_EQ(RunPredictions(state, reporter, StandardWriterSlots()).closing.Text(), "予想･結果終了");
  }
  const std::map<std::string, size_t> done = Files(app);

  // Halfway through a second run, between the races of the second day, every
  // file is the first run's: what this run already finished is the same, the
  // rest (day sheets, pages, value files) is still the old file.
  {
    PredictionsState state;
    std::map<std::string, size_t> halfway;
    size_t temporaries = 0;
    PumpHook reporter(40, [&] { halfway = Files(app, &temporaries); });
    RunPredictions(state, reporter, StandardWriterSlots());
    EXPECT_EQ(Differing(halfway, done), "");
    EXPECT_GT(temporaries, 0u);  // the day files gathered so far
  }

  // A disk too small for the race files and the day sheets: the run names
  // them, and every old file stays.
  {
    PredictionsState state;
    testing::RecordingReporter reporter;
    std::string closing;
    {
      testing::FileSizeLimit disk(20000);
      closing = RunPredictions(state, reporter, StandardWriterSlots()).closing.Text();
    }
    EXPECT_EQ(closing.rfind("予想･結果終了（書けないファイル: RACE/", 0), 0u) << closing;
    EXPECT_NE(closing.find("TEKICHU/"), std::string::npos) << closing;
    size_t temporaries = 0;
    EXPECT_EQ(Differing(Files(app, &temporaries), done), "");
    EXPECT_EQ(temporaries, 0u);
  }
}

}  // namespace
}  // namespace konshu
