// Steps on the command line with an input they cannot read whole: the
// settings files, the replay's settings or a recorded file a folder, a
// named pipe, cut, of zero bytes or one whose open fails (refused, no
// descriptor left in the process or the system); an input a step cannot do
// without there but empty. Each run ends with exit code 1, names the file,
// and leaves the application folder as the clean run before left it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/recordfile.h"
#include "support/folder_contents.h"
#include "support/record_builder.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::FolderContents;
using testing::ProgramOutcome;
using testing::RecordBuilder;
using testing::ShellQuoted;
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
    const std::string args = "run --folder " + ShellQuoted(app.string()) + " --source " + ShellQuoted(root.string()) +
                             " --steps 1";
    if (openError == 0) return testing::RunBuiltProgram("konshu", args, work.path());
    return testing::RunBuiltProgram(
        "konshu-open-errors", std::to_string(openError) + " " + ShellQuoted(file.filename().string()) + " " + args,
        work.path());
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
    std::filesystem::create_directories(app / "OPTION1N");
    for (const char* name : {"KYOSOBA.dat", "STALLION.dat", "MARE.dat", "HAHAUMA.dat", "KISHUSEISEI.dat",
                             "CHOKYOSEISEI.dat", "HNSKOPTION1N.dat", "KS20190101NEW.dat"})
      ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / name, ""));
    std::filesystem::create_directories(app / "JRACODE");
    std::filesystem::copy_file(std::filesystem::path(KONSHU_SOURCE_DIR) / "data" / "CodeTable.csv",
                               app / "JRACODE" / "CodeTable.csv");
    const std::string horse = "2022100001";
    ASSERT_TRUE(testing::WriteReplayFile(
        root / "TOKURACETCVNRCVN" / "RA01",
        {RecordBuilder::Of("RA", c.kind).Raw("RaceId", kRace).bytes(),
         RecordBuilder::Of("SE", c.kind).Raw("RaceId", kRace).Raw("Umaban", "01").Raw("PedigreeNo", horse).bytes(),
         RecordBuilder::Of("UM", '1').Raw("PedigreeNo", horse).bytes()}));
    auto run = [&](const char* steps) {
      return testing::RunBuiltProgram("konshu",
                                      "run --folder " + ShellQuoted(app.string()) + " --source " +
                                          ShellQuoted(root.string()) + " --steps " + steps,
                                      work.path());
    };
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
  auto run = [&](const char* steps) {
    return testing::RunBuiltProgram("konshu",
                                    "run --folder " + ShellQuoted(app.string()) + " --source " +
                                        ShellQuoted(root.string()) + " --steps " + steps,
                                    work.path());
  };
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
