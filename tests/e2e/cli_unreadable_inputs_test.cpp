// Steps on the command line with an input they cannot read whole: the
// settings files, the replay's settings or a recorded file a folder, a
// named pipe, cut, of zero bytes or one whose open fails (refused, no
// descriptor left in the process or the system); an input a step cannot do
// without there but empty. Each run ends with exit code 1, names the file,
// and leaves the application folder as the clean run before left it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "archive/archive_fixture.h"
#include "common/recordfile.h"
#include "cli_week_fixture.h"
#include "support/folder_contents.h"
#include "support/record_builder.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::FolderContents;
using testing::ProgramOutcome;
using testing::RecordBuilder;
using testing::TempDir;

const std::string kRace = "2026051606030511";
// The bytes of one race record.
const size_t kRaceRecordBytes = static_cast<size_t>(kRaceDetailSize);

TEST(CliUnreadableInputs, StepOneNamesTheFileAndKeepsTheWeek) {
  TempDir work;
  const std::filesystem::path app = work / "app", root = work / "replay";
  std::filesystem::create_directories(app / "OPTION1N");
  ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / "STALLION.dat", ""));
  ASSERT_TRUE(testing::WriteReplayFile(root / "TOKURACETCVNRCVN" / "RA01",
                                       {RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes()}));
  // `openError`: every open of the file's name fails with that error, as
  // the system fails it.
  auto run = [&](int openError, const std::filesystem::path& file) {
    return testing::RunSteps(work.path(), app, root, "1", openError, file.filename().string());
  };
  ASSERT_EQ(run(0, {}).exitCode, 0);
  const auto clean = FolderContents(app);

  // What is put in the file's place: a folder, a named pipe with no writer
  // (a run that waited on it would never end), a text cut (its last line
  // without its line end), more zero bytes than one read takes, a record's
  // length of zero bytes, or a whole text whose open fails.
  enum Put { kFolder, kPipe, kCut, kZeros, kZeroRecord, kWhole };
  const struct {
    const char* what;
    std::filesystem::path file;
    Put put;
    std::string message;
    int openError = 0;
  } cases[] = {
      {"settings a folder", app / "JVLINK.ini", kFolder, "message: 設定ファイルを読めません（JVLINK.ini（フォルダです））"},
      {"settings a named pipe", app / "JVLINK.ini", kPipe,
       "message: 設定ファイルを読めません（JVLINK.ini（名前付きパイプです））"},
      {"settings cut", app / "JVLINK.ini", kCut,
       "message: 設定ファイルを読めません（JVLINK.ini（最後の行に行末がありません））"},
      {"settings refused", app / "JVLINK.ini", kWhole, "message: 設定ファイルを読めません（JVLINK.ini（許可がありません））",
       EACCES},
      {"replay settings a folder", root / "replay.conf", kFolder,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（フォルダです））"},
      {"replay settings cut", root / "replay.conf", kCut,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（最後の行に行末がありません））"},
      {"replay settings with no descriptor left in the system", root / "replay.conf", kWhole,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（システム中のファイルを開きすぎです））", ENFILE},
      {"recorded file a folder", root / "TOKURACETCVNRCVN" / "RA02", kFolder,
       "message: JVReadエラー。 RC=-103（読めないファイル: TOKURACETCVNRCVN/RA02（フォルダです））"},
      {"recorded file a named pipe", root / "TOKURACETCVNRCVN" / "RA02", kPipe,
       "message: JVReadエラー。 RC=-103（読めないファイル: TOKURACETCVNRCVN/RA02（名前付きパイプです））"},
      {"recorded file with no descriptor left in the process", root / "TOKURACETCVNRCVN" / "RA02", kWhole,
       "message: JVReadエラー。 RC=-103（読めないファイル: TOKURACETCVNRCVN/RA02（ファイルを開きすぎです））", EMFILE},
      // Zero bytes (a file a power cut left empty of its records) are no
      // record at all: more than one read takes, a read error naming the
      // file; fewer, a damaged record, counted as a cut one is.
      {"recorded file of zero bytes", root / "TOKURACETCVNRCVN" / "RA02", kZeros,
       "message: JVReadエラー。 RC=-102（読めないファイル: TOKURACETCVNRCVN/RA02（種別の違うレコードがあります））"},
      {"recorded file of a zero record", root / "TOKURACETCVNRCVN" / "RA02", kZeroRecord,
       "Text1: 今週開催取得終了（壊れたレコード 0x0000 1件）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    switch (c.put) {
      case kFolder: std::filesystem::create_directories(c.file / "inside"); break;
      case kPipe: ASSERT_EQ(::mkfifo(c.file.c_str(), 0600), 0); break;
      case kCut: ASSERT_TRUE(WriteFileBytes(c.file, "download_count = 0")); break;
      case kZeros: ASSERT_TRUE(WriteFileBytes(c.file, std::string(200 * kRaceRecordBytes, '\0'))); break;
      case kZeroRecord: ASSERT_TRUE(WriteFileBytes(c.file, std::string(kRaceRecordBytes, '\0'))); break;
      case kWhole:
        ASSERT_TRUE(WriteFileBytes(c.file, c.file.filename() == "RA02"
                                               ? RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes()
                                               : "download_count = 0\r\n"));
        break;
    }
    const ProgramOutcome o = run(c.openError, c.file);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), c.message), o.out.end()) << ::testing::PrintToString(o.out);
    auto after = FolderContents(app);
    if (c.file.parent_path() == app) after.erase(after.lower_bound("JVLINK.ini"), after.upper_bound("JVLINK.ini~"));
    EXPECT_EQ(after, clean);
    std::filesystem::remove_all(c.file);
  }
}

// An input a step cannot do without, there but empty (or a settings file
// cut): the step names it and writes nothing. The week is one race with
// one horse, before its results or with them final.
TEST(CliUnreadableInputs, AnEmptyInputAStepCannotDoWithoutStopsItBeforeItWrites) {
  const struct {
    const char* what;
    char kind;           // the race record's data kind: '7' for final results
    const char* before;  // the steps of the clean run
    const char* file;    // the input emptied
    const char* bytes;   // what it then holds
    const char* steps;
    std::string closing;
  } cases[] = {
      {"④ payouts of final results", '7', "1,2", "HRTHISWEEKN.dat", "", "4",
       "Text1: 前日固定終了（読めない入力ファイル: HRTHISWEEKN.dat（ファイルが空です））（ファイルは何も書いていません）"},
      {"⑥ code table", '2', "1,2,4,5,6,hits", "JRACODE/CodeTable.csv", "", "6",
       "Text5: 予想･結果終了（読めないファイル 1件: JRACODE/CodeTable.csv（ファイルが空です））（ファイルは何も書いていません）"},
      {"⑥ sorted runners", '2', "1,2,4,5,6,hits", "SETHISWEEKNNEW.dat", "", "6",
       "Text5: 予想･結果終了（空の週ファイル: SETHISWEEKNNEW.dat）（ファイルは何も書いていません）"},
      {"⑥ web site settings cut", '2', "1,2,4,5,6,hits", "WEBSITE.ini", "site_address=https://keiba.example.org", "6",
       "Text5: 予想･結果終了（読めないファイル 1件: WEBSITE.ini（最後の行に行末がありません））（ファイルは何も書いていません）"},
      {"hit list code table", '2', "1,2,4,5,6,hits", "JRACODE/CodeTable.csv", "", "hits",
       "Text6: 過去の的中リスト終了（読めないファイル 1件: JRACODE/CodeTable.csv（ファイルが空です））"
       "（ファイルは前のままです: TEKICHU/ATARILIST.txt）"},
      {"Ⅱ sorted races", '2', "1,2", "RATHISWEEKNNEW.dat", "", "II",
       "QELP2RIALTIME.Text1: 速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（ファイルが空です））"},
      {"Ⅲ fetched races", '2', "1,2", "RATHISWEEKN.dat", "", "III",
       "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（ファイルが空です））"},
      {"scratch working copy", '2', "1,2", "RATHISWEEKNNEWd.dat", "", "scratch",
       "CHUSIRIALTIME.Text1: 中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"
       "（RATHISWEEKNNEWd.dat（ファイルが空です）の処理に失敗したため中止処理を終えました）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work;
    const std::filesystem::path app = work / "app", root = work / "replay";
    ASSERT_NO_FATAL_FAILURE(testing::WriteShippedFiles(app));
    ASSERT_NO_FATAL_FAILURE(testing::WriteWeekReplay(root, testing::OneRunnerRace(kRace, c.kind, "2022100001")));
    auto run = [&](const char* steps) { return testing::RunSteps(work.path(), app, root, steps); };
    const ProgramOutcome clean = run(c.before);
    ASSERT_EQ(clean.exitCode, 0) << ::testing::PrintToString(clean.out);
    ASSERT_TRUE(WriteFileBytes(app / c.file, c.bytes));
    const auto before = FolderContents(app);

    const ProgramOutcome o = run(c.steps);

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), c.closing), o.out.end()) << ::testing::PrintToString(o.out);
    EXPECT_EQ(FolderContents(app), before);
  }
}

// A week of three races, each with one runner, and their horses, in a
// replay root; the application folder with the shipped files the steps
// read.
class CliWeekOfThree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing::WriteShippedFiles(app, false));
    std::vector<std::string> records;
    for (int race = 10; race <= 12; ++race) {
      const std::string id = "20260516060305" + std::to_string(race);
      for (std::string& r : testing::OneRunnerRace(id, '2', "20221000" + std::to_string(race)))
        records.push_back(std::move(r));
    }
    ASSERT_NO_FATAL_FAILURE(testing::WriteWeekReplay(root, records));
    ASSERT_EQ(Run("1,2").exitCode, 0);
  }
  // The steps on the application folder, with the replay root or without
  // any; with `openError`, every open of a file named `file` fails with it.
  ProgramOutcome Run(const std::string& steps, bool withRoot = true, int openError = 0, const std::string& file = {}) {
    return testing::RunSteps(work.path(), app, withRoot ? root : std::filesystem::path(), steps, openError, file);
  }

  TempDir work;
  const std::filesystem::path app = work / "app", root = work / "replay";
};

// ② and the scratch processing with a week file or working copy that holds
// a record of another kind in its middle (another file's kind in its first
// bytes, or zero bytes), or one whose open fails: the run ends with 1, the
// closing line names the file with why, and the folder stays as it was.
TEST_F(CliWeekOfThree, AWeekFileWithARecordOfAnotherKindOrUnopenedStopsTheStepBeforeItWrites) {
  const std::string notSorted = "（構造体処理をせずファイルは前回のままです）";
  const std::string scratchEnd = "CHUSIRIALTIME.Text1: 中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。";
  const std::string stopped = "の処理に失敗したため中止処理を終えました）";
  const std::string kind = "（種別の違うレコードがあります）";
  const struct {
    const char* steps;
    const char* file;
    int recordLength;
    const char* otherKind;  // put in the middle record's first bytes; none: zero bytes, or the file left whole
    int openError;
    std::string closing;
  } cases[] = {
      {"2", "RATHISWEEKN.dat", kRaceDetailSize, "SE", 0,
       "Text4: 構造体処理終了（読めない週ファイル: RATHISWEEKN.dat" + kind + "）" + notSorted},
      {"2", "SETHISWEEKN.dat", kRaceRunnerSize, "RA", 0,
       "Text4: 構造体処理終了（読めない週ファイル: SETHISWEEKN.dat" + kind + "）" + notSorted},
      {"2", "UMTHISWEEKN.dat", kHorseMasterSize, "RA", 0,
       "Text4: 構造体処理終了（読めない週ファイル: UMTHISWEEKN.dat" + kind + "）" + notSorted},
      {"2", "SETHISWEEKN.dat", kRaceRunnerSize, nullptr, 0,
       "Text4: 構造体処理終了（読めない週ファイル: SETHISWEEKN.dat" + kind + "）" + notSorted},
      {"2", "SETHISWEEKN.dat", 0, nullptr, EACCES,
       "Text4: 構造体処理終了（読めない週ファイル: SETHISWEEKN.dat（許可がありません））" + notSorted},
      {"2", "SETHISWEEKN.dat", 0, nullptr, EMFILE,
       "Text4: 構造体処理終了（読めない週ファイル: SETHISWEEKN.dat（ファイルを開きすぎです））" + notSorted},
      {"scratch", "RATHISWEEKNNEWd.dat", kRaceDetailSize, "SE", 0, scratchEnd + "（RATHISWEEKNNEWd.dat" + kind + stopped},
      {"scratch", "SETHISWEEKNNEWd.dat", kRaceRunnerSize, "RA", 0, scratchEnd + "（SETHISWEEKNNEWd.dat" + kind + stopped},
      {"scratch", "SETHISWEEKNNEWd.dat", kRaceRunnerSize, nullptr, 0,
       scratchEnd + "（SETHISWEEKNNEWd.dat" + kind + stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + " " + c.file + (c.otherKind ? std::string(" marked ") + c.otherKind : "") +
                 (c.openError ? " open error " + std::to_string(c.openError) : ""));
    const std::string whole = ReadFileBytes(app / c.file).value();
    std::string spoiled = whole;
    if (c.recordLength > 0) {
      const size_t length = static_cast<size_t>(c.recordLength);
      ASSERT_EQ(spoiled.size(), 3 * length);
      if (c.otherKind) {
        spoiled.replace(length, 2, c.otherKind);
      } else {
        spoiled.replace(length, length, std::string(length, '\0'));
      }
    }
    ASSERT_TRUE(WriteFileBytes(app / c.file, spoiled));
    const auto before = FolderContents(app);

    const ProgramOutcome o = Run(c.steps, true, c.openError, c.file);

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), c.closing), o.out.end()) << ::testing::PrintToString(o.out);
    EXPECT_EQ(FolderContents(app), before);
    ASSERT_TRUE(WriteFileBytes(app / c.file, whole));
  }
}

// The time each folder under `folder` (and `folder` itself) last changed:
// a file made in it and removed again moves it, though the folder then
// holds what it held.
std::map<std::string, std::pair<int64_t, int64_t>> FolderTimes(const std::filesystem::path& folder) {
  std::map<std::string, std::pair<int64_t, int64_t>> times;
  auto add = [&](const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    times[path.lexically_relative(folder).string()] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  };
  add(folder);
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_directory()) add(e.path());
  return times;
}
// Puts every folder's times long ago, so that any change shows.
void AgeFolders(const std::filesystem::path& folder) {
  const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const auto& [name, time] : FolderTimes(folder))
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), longAgo, 0), 0) << name;
}

// ① and the week odds without a replay root: the client refuses the fetch
// and the job touches nothing, not even with a temporary file made and
// removed. The run ends with 1; every entry of the folder stays byte for
// byte, and no folder of it changes.
TEST_F(CliWeekOfThree, AFetchRefusedForWantOfAReplayRootTouchesNothing) {
  ASSERT_EQ(Run("odds").exitCode, 0);  // odds files of a fetch before
  for (const char* steps : {"1", "odds"}) {
    SCOPED_TRACE(steps);
    AgeFolders(app);
    const auto before = FolderContents(app);
    const auto times = FolderTimes(app);

    const ProgramOutcome o = Run(steps, false);

    EXPECT_EQ(o.exitCode, 1) << ::testing::PrintToString(o.out);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), "message: JVOpenエラー。RC=-100"), o.out.end())
        << ::testing::PrintToString(o.out);
    EXPECT_EQ(FolderContents(app), before);
    EXPECT_EQ(FolderTimes(app), times);
  }
}

// Step ⑥, `past` and `hits` with a text that holds a line of NUL bytes
// (the code table, WEBSITE.ini, an archived venue-day's hit summary or
// results hit record), and step ⑥ with an extended-structure file it cannot
// open for want of descriptors: each names the file with the reason, ends
// with exit code 1, and leaves the application folder as it was. The week
// is one race with one horse before its results; the archive one venue-day
// of 28 November 2026.
TEST(CliUnreadableInputs, StepSixPastAndHitsNameATextWithNulBytesAndKeepTheirFiles) {
  const std::string key = "20261128030407";
  const struct {
    const char* what;
    const char* file;  // under the application folder, given a line of NUL bytes
    const char* steps;
    std::string closing;
    int openError = 0;  // else every open of the file fails with it
  } cases[] = {
      {"⑥ code table", "JRACODE/CodeTable.csv", "6",
       "Text5: 予想･結果終了（読めないファイル 1件: JRACODE/CodeTable.csv（NULバイトがあります））"
       "（ファイルは何も書いていません）"},
      {"⑥ web site settings", "WEBSITE.ini", "6",
       "Text5: 予想･結果終了（読めないファイル 1件: WEBSITE.ini（NULバイトがあります））（ファイルは何も書いていません）"},
      {"⑥ extended-structure file without a descriptor", "UMAGOTOEXTHISWEEKN/2022100001EX.dat", "6",
       "Text5: 予想･結果終了（読めないファイル 1件: UMAGOTOEXTHISWEEKN/2022100001EX.dat（ファイルを開きすぎです））"
       "（読めないファイルのため予想を止めたレース: 202605160611）",
       EMFILE},
      {"past hit summary", "TEKICHU/20261128030407tekichu.txt", "past",
       "Text6: 過去の予想成績終了（読めないファイル 1件: TEKICHU/20261128030407tekichu.txt（NULバイトがあります））"
       "（読めないファイルがあるため前のままにしたファイル: TEKICHU/RACEIDYMDLKN.txt SOKUDO/RACEID.txt "
       "SOKUDO/HR20261128.csv）"},
      {"past results hit record", "TEKICHU/20261128030407lupRCM.txt", "past",
       "Text6: 過去の予想成績終了（読めないファイル 1件: TEKICHU/20261128030407lupRCM.txt（NULバイトがあります））"
       "（読めないファイルがあるため前のままにしたファイル: SOKUDO/RACEID.txt SOKUDO/HR20261128.csv）"},
      {"hits results hit record", "TEKICHU/20261128030407lupRCM.txt", "hits",
       "Text6: 過去の的中リスト終了（読めないファイル 1件: TEKICHU/20261128030407lupRCM.txt（NULバイトがあります））"
       "（ファイルは前のままです: TEKICHU/ATARILIST.txt）"},
      {"hits code table", "JRACODE/CodeTable.csv", "hits",
       "Text6: 過去の的中リスト終了（読めないファイル 1件: JRACODE/CodeTable.csv（NULバイトがあります））"
       "（ファイルは前のままです: TEKICHU/ATARILIST.txt）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work;
    const std::filesystem::path app = work / "app", root = work / "replay";
    ASSERT_NO_FATAL_FAILURE(testing::WriteShippedFiles(app));
    ASSERT_NO_FATAL_FAILURE(testing::WriteWeekReplay(root, testing::OneRunnerRace(kRace, '2', "2022100001")));
    // The archived venue-day: its hit summary and its results hit record of
    // race 7, with a hit above 10000 yen.
    testing::WriteCp932Lines(app / "TEKICHU" / (key + "tekichu.txt"),
                             {testing::Quoted({"2026年", "11月", "28日", "4回", "東京", "7日目"}),
                              testing::Quoted({"R番号", "馬連"})});
    std::vector<std::string> record = {testing::Quoted({"DY", "2026年"}), testing::Quoted({"PL", "東京"})};
    for (const std::string& line : testing::RaceBlock("07", "1600", {{" 1", " 1", "1.34.56"}, {" 2", " 2", "1.35.10"}}))
      record.push_back(line);
    record.push_back(testing::Quoted({"AT", "1", "1", "本線1点目 的中", " 1- 2", "12340"}));
    testing::WriteCp932Lines(app / "TEKICHU" / (key + "lupRCM.txt"), record);
    auto run = [&](const char* steps, int openError, const std::string& name) {
      return testing::RunSteps(work.path(), app, root, steps, openError, name);
    };
    // ⑥ writes its own SOKUDO/RACEID.txt, which `past` rebuilds from the archive.
    const bool step6 = std::string(c.steps) == "6";
    const ProgramOutcome clean = run(step6 ? "1,2,4,5,6" : "1,2,4,5,6,past,hits", 0, {});
    ASSERT_EQ(clean.exitCode, 0) << ::testing::PrintToString(clean.out);
    const std::filesystem::path file = app / c.file;
    if (c.openError == 0) {
      // A line of NUL bytes after the text's first line.
      std::string bytes = ReadFileBytes(file).value_or("site_address=https://keiba.example.org\r\n");
      bytes.insert(bytes.find('\n') + 1, std::string(8, '\0') + "\r\n");
      ASSERT_TRUE(WriteFileBytes(file, bytes));
    }
    const auto before = FolderContents(app);

    const ProgramOutcome o = run(c.steps, c.openError, file.filename().string());

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), c.closing), o.out.end()) << ::testing::PrintToString(o.out);
    EXPECT_EQ(FolderContents(app), before);
  }
}

// The week race files Ⅱ and Ⅲ walk, with a record of another kind, a
// record of zero bytes or a line of zero bytes after their first record:
// the job names the file with the reason, exit 1, and the application
// folder is as it was.
TEST(CliUnreadableInputs, TheRealTimeJobsNameAWeekRaceFileWithARecordNotARaceRecord) {
  TempDir work;
  const std::filesystem::path app = work / "app", root = work / "replay";
  std::filesystem::create_directories(app / "OPTION1N");
  ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / "STALLION.dat", ""));
  const std::string race = RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes();
  const std::string horse = "2022100001";
  ASSERT_TRUE(testing::WriteReplayFile(
      root / "TOKURACETCVNRCVN" / "RA01",
      {race, RecordBuilder::Of("RA", '2').Raw("RaceId", "2026051606030512").bytes(),
       RecordBuilder::Of("SE", '2').Raw("RaceId", kRace).Raw("Umaban", "01").Raw("PedigreeNo", horse).bytes(),
       RecordBuilder::Of("UM", '1').Raw("PedigreeNo", horse).bytes()}));
  auto run = [&](const char* steps) { return testing::RunSteps(work.path(), app, root, steps); };
  ASSERT_EQ(run("1,2").exitCode, 0);
  std::string otherKind = race;
  otherKind.replace(0, 2, "SE");
  const struct {
    const char* steps;
    const char* file;
    std::string inserted;
    std::string closing;
  } cases[] = {
      {"II", "RATHISWEEKNNEW.dat", otherKind,
       "QELP2RIALTIME.Text1: 速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（種別の違うレコードがあります））"},
      {"II", "RATHISWEEKNNEW.dat", std::string(kRaceRecordBytes, '\0'),
       "QELP2RIALTIME.Text1: 速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（種別の違うレコードがあります））"},
      {"III", "RATHISWEEKN.dat", otherKind,
       "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（種別の違うレコードがあります））"},
      {"III", "RATHISWEEKNNEW.dat", std::string(8, '\0') + "\r\n",
       "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKNNEW.dat（長さがレコードの倍数ではありません））"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + " " + c.file);
    const std::string whole = ReadFileBytes(app / c.file).value();
    ASSERT_TRUE(WriteFileBytes(app / c.file, whole.substr(0, kRaceRecordBytes) + c.inserted + whole.substr(kRaceRecordBytes)));
    const auto before = FolderContents(app);

    const ProgramOutcome o = run(c.steps);

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), c.closing), o.out.end()) << ::testing::PrintToString(o.out);
    EXPECT_TRUE(FolderContents(app) == before);
    ASSERT_TRUE(WriteFileBytes(app / c.file, whole));
  }
}

}  // namespace
}  // namespace konshu
