// Steps on the command line with an input they cannot read whole: the
// settings files, the replay's settings or a recorded file a folder or cut;
// an input a step cannot do without there but empty. Each run ends with
// exit code 1, names the file, and leaves the application folder as the
// clean run before left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(CliUnreadableInputs, StepOneNamesTheFileAndKeepsTheWeek) {
  TempDir work;
  const std::filesystem::path app = work / "app", root = work / "replay";
  std::filesystem::create_directories(app / "OPTION1N");
  ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / "STALLION.dat", ""));
  ASSERT_TRUE(testing::WriteReplayFile(root / "TOKURACETCVNRCVN" / "RA01",
                                       {RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes()}));
  auto run = [&] {
    return testing::RunBuiltProgram("konshu",
                                    "run --folder " + ShellQuoted(app.string()) + " --source " +
                                        ShellQuoted(root.string()) + " --steps 1",
                                    work.path());
  };
  ASSERT_EQ(run().exitCode, 0);
  const auto clean = FolderContents(app);

  const struct {
    const char* what;
    std::filesystem::path file;
    bool folder;  // else cut: its last line without its line end
    std::string message;
  } cases[] = {
      {"settings a folder", app / "JVLINK.ini", true, "message: 設定ファイルを読めません（JVLINK.ini（フォルダです））"},
      {"settings cut", app / "JVLINK.ini", false,
       "message: 設定ファイルを読めません（JVLINK.ini（最後の行に行末がありません））"},
      {"replay settings a folder", root / "replay.conf", true,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（フォルダです））"},
      {"replay settings cut", root / "replay.conf", false,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（最後の行に行末がありません））"},
      {"recorded file a folder", root / "TOKURACETCVNRCVN" / "RA02", true,
       "message: JVReadエラー。 RC=-103（読めないファイル: TOKURACETCVNRCVN/RA02（フォルダです））"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folder) {
      std::filesystem::create_directories(c.file / "inside");
    } else {
      ASSERT_TRUE(WriteFileBytes(c.file, "download_count = 0"));
    }
    const ProgramOutcome o = run();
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

}  // namespace
}  // namespace konshu
