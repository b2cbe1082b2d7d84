// The archive as the user gets it: the sample with one archive weekend, its
// root and then Monday's run through steps 1, 2, 4, 5, 6 in one application
// folder, then `--steps past,hits`. The listed venue-days are the runs'
// venue-days newest first; RACEID.txt holds every race block of their results
// hit records; ATARILIST.txt has a line per hit and three more per quinella
// hit; the listed hits are those above 10000 yen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/folder_contents.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<std::string> Prefixed(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

std::vector<std::string> Lines(const fs::path& file) { return SplitLines(ReadFileBytes(file).value_or("")); }

// Files of a folder whose names end in `suffix`, by name.
std::map<std::string, fs::path> FilesEndingIn(const fs::path& folder, const std::string& suffix) {
  std::map<std::string, fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > suffix.size() && name.ends_with(suffix)) out[name.substr(0, name.size() - suffix.size())] = e.path();
  }
  return out;
}

class ArchiveWeeks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    const fs::path dir = work_->path();
    auto run = [&](const std::string& program, const std::string& args) {
      const auto r = testing::RunBuiltProgram(program, args, dir);
      if (r.exitCode != 0) failures_ += program + " " + args + " exited " + std::to_string(r.exitCode) + "\n";
      return r;
    };
    run("konshu-sample", "--out " + testing::ShellQuoted(dir.string()) + " --archive-weeks 1");
    if (!failures_.empty()) return;
    app_ = dir / "app-monday";
    fs::copy(dir / "app", app_, fs::copy_options::recursive);
    const std::string folder = "run --folder " + testing::ShellQuoted(app_.string());
    for (const char* root : {"replay-archive-20261205", "replay-monday"})
      run("konshu", folder + " --source " + testing::ShellQuoted((dir / root).string()) + " --steps 1,2,4,5,6");
    // What step 6 left in the external index before the rebuild.
    for (const auto& [name, path] : FilesEndingIn(app_ / "SOKUDO", ".csv")) runIndex_[name] = Lines(path);
    out_ = run("konshu", folder + " --steps past,hits").out;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(failures_, ""); }

  static std::vector<std::string> Fields(const std::string& cp932Line) { return SplitLine(cp932Line); }

  static TempDir* work_;
  static fs::path app_;
  static std::string failures_;
  static std::vector<std::string> out_;
  static std::map<std::string, std::vector<std::string>> runIndex_;
};

TempDir* ArchiveWeeks::work_ = nullptr;
fs::path ArchiveWeeks::app_;
std::string ArchiveWeeks::failures_;
std::vector<std::string> ArchiveWeeks::out_;
std::map<std::string, std::vector<std::string>> ArchiveWeeks::runIndex_;

TEST_F(ArchiveWeeks, ListsTheRunsVenueDaysNewestFirst) {
  std::vector<std::string> keys;
  for (const auto& [key, path] : FilesEndingIn(app_ / "TEKICHU", "tekichu.txt")) keys.push_back(key);
  // Two weekends of three racecourses on two days.
  ASSERT_EQ(keys.size(), 12u);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return a.substr(0, 8) > b.substr(0, 8); });
  EXPECT_EQ(Lines(app_ / "TEKICHU" / "RACEIDYMDLKN.txt"), keys);
  EXPECT_EQ(keys.front().substr(0, 8), "20261213");
  EXPECT_EQ(keys.back().substr(0, 8), "20261205");

  const std::vector<std::string> summary = Prefixed(out_, "summary: ");
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary[0].rfind("venue-days listed: 12 (first: 2026年12月13日", 0), 0u) << summary[0];
  EXPECT_TRUE(summary[0].ends_with(keys.back() + ")")) << summary[0];
  // The walk prints its first and last day and the count.
  const std::vector<std::string> text6 = Prefixed(out_, "Text6: ");
  EXPECT_NE(std::find(text6.begin(), text6.end(), "2028年12月31日検索中"), text6.end());
  EXPECT_NE(std::find(text6.begin(), text6.end(), "2024年01月01日検索中 (1860 days searched)"), text6.end());
}

TEST_F(ArchiveWeeks, RebuildsTheRaceIdsAndIndexOfEveryRaceBlock) {
  std::vector<std::string> ids;
  std::map<std::string, size_t> racesPerDate;
  for (const std::string& key : Lines(app_ / "TEKICHU" / "RACEIDYMDLKN.txt"))
    for (const std::string& line : Lines(app_ / "TEKICHU" / (key + "lupRCM.txt"))) {
      const std::vector<std::string> f = Fields(line);
      if (f.size() >= 4 && f[0] == "RC") {
        ids.push_back(key + f[3]);
        ++racesPerDate[key.substr(0, 8)];
      }
    }
  EXPECT_GT(ids.size(), 60u);
  EXPECT_EQ(Lines(app_ / "SOKUDO" / "RACEID.txt"), ids);

  for (const auto& [date, races] : racesPerDate) {
    const std::vector<std::string> lines = Lines(app_ / "SOKUDO" / ("HR" + date + ".csv"));
    EXPECT_EQ(lines.size(), races) << date;
    // Race ids of the date in list order, each with a speed and a two-digit rank per horse.
    for (const std::string& line : lines) {
      const std::vector<std::string> f = SplitLine(line);
      EXPECT_EQ(f.size() % 2, 1u) << line;
      EXPECT_EQ(f[0].substr(0, 8), date);
      for (size_t i = 1; i + 1 < f.size(); i += 2) {
        EXPECT_GE(WholeNumber(f[i]).value_or(-1), 0) << line;
        EXPECT_EQ(f[i + 1].size(), 2u) << line;
      }
    }
  }
}

TEST_F(ArchiveWeeks, RebuiltLinesKeepTheRunsRacesAndRanks) {
  size_t compared = 0;
  for (const auto& [name, before] : runIndex_) {
    const std::vector<std::string> after = Lines(app_ / "SOKUDO" / (name + ".csv"));
    if (before.empty() || name == "RACEID") continue;
    ASSERT_EQ(after.size(), before.size()) << name;
    for (size_t i = 0; i < before.size(); ++i) {
      const std::vector<std::string> a = SplitLine(after[i]), b = SplitLine(before[i]);
      ASSERT_EQ(a.size(), b.size()) << before[i] << "\n" << after[i];
      EXPECT_EQ(a[0], b[0]);
      for (size_t k = 1; k + 1 < a.size(); k += 2) {
        EXPECT_EQ(a[k + 1], b[k + 1]) << a[0] << " horse " << (k + 1) / 2;
        const double run = static_cast<double>(WholeNumber(b[k]).value_or(0));
        EXPECT_NEAR(static_cast<double>(WholeNumber(a[k]).value_or(0)), run, run * 0.01) << a[0];
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0u) << "step 6 wrote no external index lines to compare";
}

TEST_F(ArchiveWeeks, HitListHasALinePerHitAndListsTheBigOnes) {
  size_t hits = 0, quinellaRaces = 0, big = 0;
  for (const std::string& key : Lines(app_ / "TEKICHU" / "RACEIDYMDLKN.txt")) {
    bool quinella = false;
    for (const std::string& line : Lines(app_ / "TEKICHU" / (key + "lupRCM.txt"))) {
      const std::vector<std::string> f = Fields(line);
      if (f.empty()) continue;
      if (f[0] == "RC") quinellaRaces += quinella, quinella = false;
      if (f[0] != "AT" || f.size() < 6) continue;
      ++hits;
      quinella = quinella || f[2] == "1";
      big += WholeNumber(f[5]).value_or(0) > 10000;
    }
    quinellaRaces += quinella;
  }
  ASSERT_GT(hits, 0u);
  ASSERT_GT(quinellaRaces, 0u);
  size_t lines19 = 0, lines22 = 0;
  for (const std::string& line : Lines(app_ / "TEKICHU" / "ATARILIST.txt")) {
    const size_t n = SplitLine(line).size();
    lines19 += n == 19;
    lines22 += n == 22;
    EXPECT_TRUE(n == 19 || n == 22) << Cp932ToUtf8(line);
  }
  EXPECT_EQ(lines19, hits);
  EXPECT_EQ(lines22, 3 * quinellaRaces);

  const std::vector<std::string> summary = Prefixed(out_, "summary: ");
  EXPECT_NE(std::find(summary.begin(), summary.end(),
                      "hits listed (above 10000 yen): " + std::to_string(big)),
            summary.end());
  EXPECT_NE(std::find(summary.begin(), summary.end(),
                      "hits written to TEKICHU/ATARILIST.txt: " + std::to_string(hits) + " hit lines (19 fields), " +
                          std::to_string(3 * quinellaRaces) + " payout lines (22 fields)"),
            summary.end());
  if (big > 0) {
    const auto first = std::find_if(summary.begin(), summary.end(),
                                    [](const std::string& s) { return s.rfind("listed row 1: ", 0) == 0; });
    ASSERT_NE(first, summary.end());
    EXPECT_EQ(first->rfind("listed row 1:  2026年 1|12月|", 0), 0u) << *first;
  }
}

// A results hit record of the archive with a line of NUL bytes after its
// first line: `past` and `hits` name it, end with exit code 1, and leave
// every file of the application folder as the clean load left it (the
// race ids and the index file of its date, the hit list).
TEST_F(ArchiveWeeks, AResultsHitRecordWithALineOfNulBytesKeepsTheFilesItBelongsIn) {
  const std::vector<std::string> keys = Lines(app_ / "TEKICHU" / "RACEIDYMDLKN.txt");
  ASSERT_FALSE(keys.empty());
  const std::string key = keys.front(), date = key.substr(0, 8);
  const fs::path app = work_->path() / "app-nul";
  fs::remove_all(app);
  fs::copy(app_, app, fs::copy_options::recursive);
  const fs::path lup = app / "TEKICHU" / (key + "lupRCM.txt");
  std::string bytes = ReadFileBytes(lup).value_or("");
  ASSERT_NE(bytes.find('\n'), std::string::npos);
  bytes.insert(bytes.find('\n') + 1, std::string(16, '\0') + "\r\n");
  ASSERT_TRUE(WriteFileBytes(lup, bytes));
  const auto before = testing::FolderContents(app);
  const std::string name = "TEKICHU/" + key + "lupRCM.txt（NULバイトがあります）";

  // A run stops at its first step that fails: each job runs on its own.
  const struct {
    const char* step;
    std::string closing;
  } jobs[] = {
      {"past", "過去の予想成績終了（読めないファイル 1件: " + name +
                   "）（読めないファイルがあるため前のままにしたファイル: SOKUDO/RACEID.txt SOKUDO/HR" + date + ".csv）"},
      {"hits", "過去の的中リスト終了（読めないファイル 1件: " + name + "）（ファイルは前のままです: TEKICHU/ATARILIST.txt）"},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.step);
    const auto r = testing::RunBuiltProgram(
        "konshu", "run --folder " + testing::ShellQuoted(app.string()) + " --steps " + job.step, work_->path());
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> text6 = Prefixed(r.out, "Text6: ");
    EXPECT_NE(std::find(text6.begin(), text6.end(), job.closing), text6.end());
    EXPECT_EQ(testing::FolderContents(app), before);
  }
  fs::remove_all(app);
}

}  // namespace
}  // namespace konshu
