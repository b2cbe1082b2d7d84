// The konshu program on the command line without a usable replay root, and
// the week's steps that find their input unusable: what is printed, the
// exit code, and the application folder left byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/recordfile.h"
#include "support/folder_contents.h"
#include "support/record_builder.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOutcome;
using testing::RecordBuilder;
using testing::ShellQuoted;
using testing::TempDir;

const std::string kRace = "2026051606030511";
const std::string kHorse = "2022100001";

// A week of one race (its entries record, of kind 1, and its card), one
// runner, one horse, and the race's quinella and trifecta odds, fetched with
// `1,2,odds` into a template application folder that each case copies.
class CliSource : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir;
    fs::create_directories(Template() / "OPTION1N");
    for (const char* name : {"KYOSOBA.dat", "STALLION.dat"}) ASSERT_TRUE(WriteFileBytes(Template() / "OPTION1N" / name, ""));
    ASSERT_TRUE(testing::WriteReplayFile(
        Root() / "TOKURACETCVNRCVN" / "RA01",
        {RecordBuilder::Of("RA", '1').Raw("RaceId", kRace).bytes(), RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes(),
         RecordBuilder::Of("SE", '2').Raw("RaceId", kRace).Raw("Umaban", "01").Raw("PedigreeNo", kHorse).bytes(),
         RecordBuilder::Of("UM", '1').Raw("PedigreeNo", kHorse).bytes()}));
    ASSERT_TRUE(testing::WriteReplayFile(Root() / "TOKURACETCOVRCOV" / "O01",
                                         {RecordBuilder::Of("O2", '4').Raw("RaceId", kRace).bytes(),
                                          RecordBuilder::Of("O6", '4').Raw("RaceId", kRace).bytes()}));
    const ProgramOutcome o = Run(Template(), "--source " + ShellQuoted(Root().string()) + " --steps 1,2,odds");
    ASSERT_EQ(o.exitCode, 0) << o.err;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }

  static fs::path Template() { return work_->path() / "template"; }
  static fs::path Root() { return work_->path() / "replay"; }
  static ProgramOutcome Run(const fs::path& app, const std::string& args) {
    return testing::RunBuiltProgram("konshu", "run --folder " + ShellQuoted(app.string()) + " " + args, work_->path());
  }
  // A fresh copy of the template folder.
  static fs::path FreshApp() {
    const fs::path app = work_->path() / "app";
    fs::remove_all(app);
    fs::copy(Template(), app, fs::copy_options::recursive);
    return app;
  }
  static std::vector<std::string> Starting(const ProgramOutcome& o, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : o.out)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  // The line after the first line equal to `line`; "" when there is none.
  static std::string After(const ProgramOutcome& o, const std::string& line) {
    const auto at = std::find(o.out.begin(), o.out.end(), line);
    return at == o.out.end() || std::next(at) == o.out.end() ? std::string() : *std::next(at);
  }
  static std::string Before(const ProgramOutcome& o, const std::string& line) {
    const auto at = std::find(o.out.begin(), o.out.end(), line);
    return at == o.out.end() || at == o.out.begin() ? std::string() : *std::prev(at);
  }

  static TempDir* work_;
};

TempDir* CliSource::work_ = nullptr;

// Without a replay root, or given a folder that holds none of a replay's
// entries (here the folder that holds the replay root and the application
// folder, as the sample's output folder does), no step changes anything:
// ① and odds end in the open error, II, III and scratch do not run; the
// root is named and the run ends with 1.
TEST_F(CliSource, WithoutAReplayRootNothingChangesAndTheRunFails) {
  struct Source {
    const char* name;
    std::string option;  // "" : none given, and none kept in JVLINK.ini
    std::string problem;
  };
  const std::string gone = (work_->path() / "gone").string();
  const std::string notRoot = work_->path().string();
  const std::vector<Source> sources = {
      {"none set", "", "no replay root is set"},
      {"not there", gone, "the replay root " + gone + " is not a folder"},
      {"no replay root", notRoot,
       "the folder " + notRoot +
           " is no replay root: it holds no data set folder (TOKURACETCVNRCVN, TOKURACETCOVRCOV), no 0B30, no 0B12 "
           "and no replay.conf"},
  };
  const std::string kept = "（取得できなかったためオッズファイルは前回のままです）";
  for (const Source& source : sources) {
    for (const std::string step : {"1", "odds", "II", "III", "scratch"}) {
      SCOPED_TRACE(std::string(source.name) + ", step " + step);
      const fs::path app = FreshApp();
      const std::map<std::string, std::string> before = testing::FolderContents(app);

      const ProgramOutcome o =
          Run(app, (source.option.empty() ? "" : "--source " + ShellQuoted(source.option) + " ") + "--steps " + step + ",6");

      EXPECT_EQ(o.exitCode, 1) << o.err;
      EXPECT_EQ(testing::FolderContents(app), before);
      const std::string named = "source: " + source.problem +
                                "; set it with 設定 in the main window, with --source REPLAYROOT, or as "
                                "replay_root=REPLAYROOT in " + (app / "JVLINK.ini").string();
      EXPECT_EQ(Starting(o, "source: "), std::vector<std::string>{named});
      ASSERT_FALSE(o.out.empty());
      EXPECT_EQ(o.out.back(), "not run: 6 (step " + step + " failed)");
      if (step == "1") {
        EXPECT_EQ(Before(o, named), "message: JVOpenエラー。RC=-100");
        EXPECT_EQ(After(o, named), "Text1: 今週開催取得終了");
      } else if (step == "odds") {
        EXPECT_EQ(Before(o, named), "message: JVOpenエラー。RC=-100");
        EXPECT_EQ(Starting(o, "QELFOTHISWEEKNWKT.Text1: "),
                  (std::vector<std::string>{"QELFOTHISWEEKNWKT.Text1: オッズ取得完了" + kept,
                                            "QELFOTHISWEEKNWKT.Text1: 3連単オッズ取得完了" + kept}));
        // The summary gives the odds in place, not the lines fetched.
        const auto line = [&](const char* file, const char* what) {
          return std::string("summary: week odds ") + file + ": " + what + " (" + (app / file).string() + ")";
        };
        EXPECT_EQ(Starting(o, "summary: week odds "),
                  (std::vector<std::string>{line("O2THISWEEKN.dat", "1 lines, kept from before"),
                                            line("O4THISWEEKN.dat", "0 lines, kept from before"),
                                            line("O5THISWEEKN.dat", "0 lines, kept from before"),
                                            line("O6THISWEEKN.dat", "1 lines, kept from before")}));
      } else {
        // Nothing of the step ran: no text of its window, no summary.
        EXPECT_EQ(After(o, named), o.out.back());
        EXPECT_TRUE(Starting(o, "QELP2RIALTIME.").empty());
        EXPECT_TRUE(Starting(o, "CHUSIRIALTIME.").empty());
        EXPECT_TRUE(Starting(o, "summary: ").empty());
      }
    }
  }
}

// A replay root that holds nothing for the week (only real-time data, or
// only its settings) is a root: ① and odds say there is no data and end
// with 0, as before.
TEST_F(CliSource, ARootWithNothingForTheWeekIsNoData) {
  const fs::path realTimeOnly = work_->path() / "rt-only";
  fs::create_directories(realTimeOnly / "0B12");
  const fs::path settingsOnly = work_->path() / "conf-only";
  fs::create_directories(settingsOnly);
  ASSERT_TRUE(WriteFileBytes(settingsOnly / "replay.conf", "# nothing to inject\n"));
  for (const fs::path& root : {realTimeOnly, settingsOnly}) {
    for (const std::string step : {"1", "odds"}) {
      SCOPED_TRACE(root.string() + ", step " + step);
      const ProgramOutcome o = Run(FreshApp(), "--source " + ShellQuoted(root.string()) + " --steps " + step);
      EXPECT_EQ(o.exitCode, 0) << o.err;
      EXPECT_FALSE(Starting(o, "message: 該当するデータがありません。").empty());
      EXPECT_TRUE(Starting(o, "source: ").empty());
    }
  }
}

// ② with a week file it cannot work from (the race, runner or horse-master
// file missing, empty, cut mid-record, with records not ended by CR LF, a
// folder or unreadable) stops before it writes: the sorted files and
// per-horse files of the last run stay, the closing text names the file,
// and the run ends with 1.
TEST_F(CliSource, StepTwoWithABrokenWeekFileChangesNothing) {
  enum class Break { kMissing, kEmpty, kCut, kLineFeedsOnly, kFolder, kLinkLoop };
  struct Breakage {
    Break how;
    const char* label;
    const char* note;  // what the closing text says of the file
    const char* why = "";  // after the file's name: why it could not be read
  };
  const std::vector<Breakage> breakages = {
      {Break::kMissing, "missing", "空の週ファイル"},
      {Break::kEmpty, "empty", "空の週ファイル"},
      {Break::kCut, "cut by 100 bytes", "長さがレコードの倍数でない週ファイル"},
      {Break::kLineFeedsOnly, "LF line ends, padded to whole records", "レコードの終わりがCR LFでない週ファイル"},
      {Break::kFolder, "a folder in its place", "フォルダになっている週ファイル"},
      {Break::kLinkLoop, "a link to itself", "読めない週ファイル", "（シンボリックリンクの階層が多すぎます）"},
  };
  struct WeekFile {
    const char* name;
    size_t recordLength;
  };
  const std::vector<WeekFile> files = {{"RATHISWEEKN.dat", 1272}, {"SETHISWEEKN.dat", 555}, {"UMTHISWEEKN.dat", 1609}};

  const auto breakFile = [](const fs::path& path, const WeekFile& file, Break how) {
    const std::string bytes = ReadFileBytes(path).value();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(fs::remove(path));
    switch (how) {
      case Break::kMissing: break;
      case Break::kEmpty: ASSERT_TRUE(WriteFileBytes(path, "")); break;
      case Break::kCut: ASSERT_TRUE(WriteFileBytes(path, bytes.substr(0, bytes.size() - 100))); break;
      case Break::kLineFeedsOnly: {
        std::string lf;
        for (size_t at = 0; at < bytes.size(); at += file.recordLength)
          lf += bytes.substr(at, file.recordLength - 2) + "\n";
        lf.resize((lf.size() + file.recordLength - 1) / file.recordLength * file.recordLength, ' ');
        ASSERT_TRUE(WriteFileBytes(path, lf));
        break;
      }
      case Break::kFolder:
        fs::create_directory(path);
        ASSERT_TRUE(WriteFileBytes(path / "inside.dat", "kept"));
        break;
      case Break::kLinkLoop: fs::create_symlink(path.filename(), path); break;
    }
  };
  const auto check = [&](const fs::path& app, const std::string& note) {
    const std::map<std::string, std::string> before = testing::FolderContents(app);

    const ProgramOutcome o = Run(app, "--steps 2,4");

    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_EQ(testing::FolderContents(app), before);
    EXPECT_EQ(Starting(o, "Text4: 構造体処理終了"),
              std::vector<std::string>{"Text4: 構造体処理終了" + note + "（構造体処理をせずファイルは前回のままです）"});
    ASSERT_FALSE(o.out.empty());
    EXPECT_EQ(o.out.back(), "not run: 4 (step 2 failed)");
  };

  for (const WeekFile& file : files) {
    for (const Breakage& b : breakages) {
      SCOPED_TRACE(std::string(file.name) + ", " + b.label);
      const fs::path app = FreshApp();
      breakFile(app / file.name, file, b.how);
      check(app, "（" + std::string(b.note) + ": " + file.name + b.why + "）");
    }
  }
  // Two files broken at once: each is named.
  SCOPED_TRACE("races empty, masters cut");
  const fs::path app = FreshApp();
  breakFile(app / "RATHISWEEKN.dat", files[0], Break::kEmpty);
  breakFile(app / "UMTHISWEEKN.dat", files[2], Break::kCut);
  check(app, "（空の週ファイル: RATHISWEEKN.dat）（長さがレコードの倍数でない週ファイル: UMTHISWEEKN.dat）");
}

}  // namespace
}  // namespace konshu
