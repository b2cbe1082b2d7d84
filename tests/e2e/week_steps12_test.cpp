// The sample week through steps 1 and 2 as the user runs them: the week files
// hold the delivered records, the sorted files are sorted and free of
// duplicates, and every listed horse has its per-horse file with its runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/layout.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::ShellQuoted;
using testing::TempDir;

// The delivered records of a replay data set by record type, in delivery order.
std::map<std::string, std::vector<std::string>> DeliveredRecords(const std::filesystem::path& set) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(set)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& f : files) {
    const std::string bytes = *ReadFileBytes(f);
    size_t at = 0;
    while (at + 2 <= bytes.size()) {
      const std::string type = bytes.substr(at, 2);
      const Layout* layout = LayoutForRecordType(type);
      if (!layout) {  // a record type the program passes over: up to its line end
        size_t end = bytes.find("\r\n", at);
        at = end == std::string::npos ? bytes.size() : end + 2;
        continue;
      }
      out[type].push_back(bytes.substr(at, static_cast<size_t>(layout->size())));
      at += static_cast<size_t>(layout->size());
    }
  }
  return out;
}

std::vector<Record> ReadAll(const std::filesystem::path& file, const Layout& layout) {
  std::vector<Record> out;
  RecordFile f(file, layout.size(), RecordFile::Mode::ReadOnly);
  for (int64_t n = 1; n <= f.Count(); ++n) out.emplace_back(layout, *f.Read(n));
  return out;
}

std::string RaceSortKey(const Record& r) {
  return r.Get("RaceId.Year") + r.Get("RaceId.MonthDay") + r.Get("DataKind") + r.Get("RaceId.VenueCode") +
         r.Get("RaceId.RaceNo");
}

std::string RunnerSortKey(const Record& r) { return RaceSortKey(r) + r.Get("Umaban") + r.Get("PedigreeNo"); }

class WeekSteps12 : public ::testing::Test {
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

  // Runs steps 1 and 2 of `root` into a fresh copy of the sample's app folder.
  static testing::ProgramOutcome RunSteps12(const std::string& root, const std::filesystem::path& app) {
    std::filesystem::copy(work_->path() / "app", app, std::filesystem::copy_options::recursive);
    return testing::RunBuiltProgram("konshu",
                                    "run --folder " + ShellQuoted(app.string()) + " --source " +
                                        ShellQuoted((work_->path() / root).string()) + " --steps 1,2",
                                    work_->path());
  }

  static TempDir* work_;
  static int sampleExit_;
};

TempDir* WeekSteps12::work_ = nullptr;
int WeekSteps12::sampleExit_ = -1;

TEST_F(WeekSteps12, FridayWeekFilesSortedFilesAndHorseFiles) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "friday-app";
  testing::ProgramOutcome o = RunSteps12("replay-friday", app);
  ASSERT_EQ(o.exitCode, 0) << o.err;

  // Step 1: the week files hold the delivered records byte for byte (UM without kind 9).
  auto delivered = DeliveredRecords(work_->path() / "replay-friday" / "TOKURACETCVNRCVN");
  ASSERT_FALSE(delivered["RA"].empty());
  ASSERT_FALSE(delivered["SE"].empty());
  auto concat = [](const std::vector<std::string>& v, char skipKind) {
    std::string s;
    for (const auto& r : v)
      if (r[2] != skipKind) s += r;
    return s;
  };
  EXPECT_EQ(*ReadFileBytes(app / "RATHISWEEKN.dat"), concat(delivered["RA"], 0));
  EXPECT_EQ(*ReadFileBytes(app / "UMTHISWEEKN.dat"), concat(delivered["UM"], '9'));
  EXPECT_LT(concat(delivered["UM"], '9').size(), concat(delivered["UM"], 0).size()) << "the sample has a kind 9 master";
  EXPECT_EQ(RecordFile(app / "KSTHISWEEKN.dat", 4161).Count(), static_cast<int64_t>(delivered["KS"].size()));
  EXPECT_EQ(RecordFile(app / "HRTHISWEEKN.dat", 719).Count(), 0);

  // Step 2: the entries lists of kind 1 are gone from the runner file.
  const std::vector<Record> runners = ReadAll(app / "SETHISWEEKN.dat", RaceRunnerLayout());
  size_t kindOne = 0;
  for (const auto& r : delivered["SE"]) kindOne += r[2] == '1';
  EXPECT_GT(kindOne, 0u);
  EXPECT_EQ(runners.size(), delivered["SE"].size() - kindOne);

  // Sorted files: strictly ascending keys (sorted, no duplicates), one per distinct key, and the copies equal.
  const std::vector<Record> races = ReadAll(app / "RATHISWEEKNNEW.dat", RaceDetailLayout());
  std::set<std::string> raceKeys;
  for (const auto& r : delivered["RA"]) raceKeys.insert(RaceSortKey(Record(RaceDetailLayout(), r)));
  ASSERT_EQ(races.size(), raceKeys.size());
  for (size_t i = 1; i < races.size(); ++i) EXPECT_LT(RaceSortKey(races[i - 1]), RaceSortKey(races[i]));
  EXPECT_EQ(*ReadFileBytes(app / "RATHISWEEKNNEW.dat"), *ReadFileBytes(app / "RATHISWEEKNNEWd.dat"));

  const std::vector<Record> sortedRunners = ReadAll(app / "SETHISWEEKNNEW.dat", RaceRunnerLayout());
  std::set<std::string> runnerKeys;
  for (const auto& r : runners) runnerKeys.insert(RunnerSortKey(r));
  ASSERT_EQ(sortedRunners.size(), runnerKeys.size());
  for (size_t i = 1; i < sortedRunners.size(); ++i)
    EXPECT_LT(RunnerSortKey(sortedRunners[i - 1]), RunnerSortKey(sortedRunners[i]));
  for (const auto& r : sortedRunners) EXPECT_NE(r.Get("DataKind"), "1");
  EXPECT_EQ(*ReadFileBytes(app / "SETHISWEEKNNEW.dat"), *ReadFileBytes(app / "SETHISWEEKNNEWd.dat"));

  // The horse list: every master's pedigree number once, ascending, quoted.
  const std::vector<std::string> lines = SplitLines(*ReadFileBytes(app / "KETTONUMTHISWEEKN.dat"));
  std::set<std::string> masters;
  for (const auto& r : delivered["UM"])
    if (r[2] != '9') masters.insert(Record(HorseMasterLayout(), r).Get("PedigreeNo"));
  ASSERT_EQ(lines.size(), masters.size());
  std::vector<std::string> listed;
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), 12u) << line;
    ASSERT_EQ(line.front(), '"');
    listed.push_back(line.substr(1, 10));
  }
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), masters);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(o.out.back(), "Text4: 構造体処理終了 " + std::string(" ") + std::to_string(masters.size() + 1))
      << "the count is of UMTHISWEEKN.dat's records, the horse delivered twice included";

  // One per-horse file per listed horse, holding that horse's runner records in the sorted file's order.
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto& r : sortedRunners) {
    const std::string p = r.Get("PedigreeNo");
    if (masters.count(p)) expected[p].push_back(r.bytes());
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(app / "UMAGOTOTHISWEEKN")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, masters.size());
  size_t runs = 0;
  for (const std::string& p : listed) {
    const std::vector<Record> horse = ReadAll(app / "UMAGOTOTHISWEEKN" / (p + ".dat"), RaceRunnerLayout());
    ASSERT_EQ(horse.size(), expected[p].size()) << p;
    for (size_t i = 0; i < horse.size(); ++i) EXPECT_EQ(horse[i].bytes(), expected[p][i]) << p << " run " << i + 1;
    runs += horse.size();
  }
  EXPECT_GT(runs, masters.size()) << "the week's horses have past runs";
}

TEST_F(WeekSteps12, MondayResultsTakeThePlaceOfTheEntriesInTheHorseFiles) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "monday-app";
  testing::ProgramOutcome o = RunSteps12("replay-monday", app);
  ASSERT_EQ(o.exitCode, 0) << o.err;

  // Each race of the week stands once in a horse's file, with its latest data kind.
  size_t weekRuns = 0;
  for (const auto& e : std::filesystem::directory_iterator(app / "UMAGOTOTHISWEEKN")) {
    std::map<std::string, int> seen;  // race id + horse number -> times
    for (const Record& r : ReadAll(e.path(), RaceRunnerLayout())) {
      const std::string race = r.Get("RaceId") + r.Get("Umaban");
      EXPECT_EQ(++seen[race], 1) << e.path().filename() << " holds " << race << " twice";
      if (r.Get("RaceId.Year") + r.Get("RaceId.MonthDay") >= "20261212") {
        ++weekRuns;
        // The cancelled race has no results; every other run of the week is final.
        if (r.Get("DataKind") != "7") {
          EXPECT_EQ(r.Get("DataKind"), "2");
        }
      }
    }
  }
  EXPECT_GT(weekRuns, 0u);
  EXPECT_EQ(RecordFile(app / "HRTHISWEEKN.dat", 719).Count(), 71) << "one payout per race held";
}

}  // namespace
}  // namespace konshu
