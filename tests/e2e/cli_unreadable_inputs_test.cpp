// Step ① on the command line with an input it cannot read whole: the
// settings file, the replay's settings or a recorded file a folder or cut.
// Each run ends with exit code 1, names the file, and leaves the
// application folder as the clean run before left it.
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

  // cut: its last line without its line end; zeros: more zero bytes than
  // one read takes; a zero record: a record's length of zero bytes.
  enum Put { kFolder, kCut, kZeros, kZeroRecord };
  const struct {
    const char* what;
    std::filesystem::path file;
    Put put;
    std::string message;
  } cases[] = {
      {"settings a folder", app / "JVLINK.ini", kFolder, "message: 設定ファイルを読めません（JVLINK.ini（フォルダです））"},
      {"settings cut", app / "JVLINK.ini", kCut,
       "message: 設定ファイルを読めません（JVLINK.ini（最後の行に行末がありません））"},
      {"replay settings a folder", root / "replay.conf", kFolder,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（フォルダです））"},
      {"replay settings cut", root / "replay.conf", kCut,
       "message: JVInitエラー。RC=-103（読めないファイル: replay.conf（最後の行に行末がありません））"},
      {"recorded file a folder", root / "TOKURACETCVNRCVN" / "RA02", kFolder,
       "message: JVReadエラー。 RC=-103（読めないファイル: TOKURACETCVNRCVN/RA02（フォルダです））"},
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
    if (c.put == kFolder) {
      std::filesystem::create_directories(c.file / "inside");
    } else if (c.put == kZeros || c.put == kZeroRecord) {
      ASSERT_TRUE(WriteFileBytes(c.file, std::string(c.put == kZeros ? 200 * 1272 : 1272, '\0')));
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

}  // namespace
}  // namespace konshu
