// Steps ④ and ⑤ on the command line with an input damaged where it stands:
// a text with a line of NUL bytes, a record file with a record of zero bytes
// or of another kind among its own. Each run ends with exit code 1 and names
// the file with why; a step that cannot do without the input writes nothing,
// and the dam list, the input of the dam subset alone, keeps that subset as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "common/jvrecords.h"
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
using testing::TempDir;

const std::string kRace = "2026051606030511";

// `records` (of `length` bytes) with `middle` put after the first of them.
std::string Between(const std::string& records, size_t length, const std::string& middle) {
  return records.substr(0, length) + middle + records.substr(length);
}

TEST(CliSteps45DamagedInputs, EachDamagedInputIsNamedAndTheStepWritesNothingItCannotVouchFor) {
  const size_t ra = static_cast<size_t>(kRaceDetailSize), um = static_cast<size_t>(kHorseMasterSize);
  const std::string nulLine = std::string(12, '\0') + "\r\n";
  const struct {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> damage;  // of the file as the clean run left it
    const char* steps;
    std::string closing;
  } cases[] = {
      {"④ horse list with a line of NUL bytes", "KETTONUMTHISWEEKN.dat",
       [&](const std::string& list) { return list + nulLine; }, "4",
       "Text1: 前日固定終了（読めない入力ファイル: KETTONUMTHISWEEKN.dat（NULバイトがあります））（ファイルは何も書いていません）"},
      {"④ races with a record of zero bytes", "RATHISWEEKNNEW.dat",
       [&](const std::string& races) { return Between(races + races, ra, std::string(ra, '\0')); }, "4",
       "Text1: 前日固定終了（読めない入力ファイル: RATHISWEEKNNEW.dat（種別の違うレコードがあります））（ファイルは何も書いていません）"},
      {"⑤ horse list with a line of NUL bytes", "KETTONUMTHISWEEKN.dat",
       [&](const std::string& list) { return nulLine + list; }, "5",
       "Text3: 計算終了（読めない入力ファイル: KETTONUMTHISWEEKN.dat（NULバイトがあります））（ファイルは何も書いていません）"},
      {"⑤ dam list with a line of NUL bytes", "HAHAHANNUMTHISWEEKN.dat",
       [&](const std::string& list) { return list + nulLine; }, "5",
       "Text3: 計算終了（読めない入力ファイル: HAHAHANNUMTHISWEEKN.dat（NULバイトがあります））"},
      {"⑤ horse masters with a record of another kind", "UMTHISWEEKNNEW.dat",
       [&](const std::string& masters) { return Between(masters + masters, um, "RA" + masters.substr(2, um - 2)); }, "5",
       "Text3: 計算終了（読めない入力ファイル: UMTHISWEEKNNEW.dat（種別の違うレコードがあります））（ファイルは何も書いていません）"},
      {"⑤ dam-foal list with a record of zero bytes", "OPTION1N/HNSKOPTION1N.dat",
       [&](const std::string&) { return std::string(22, '\0'); }, "5",
       "Text3: 計算終了（読めない入力ファイル: OPTION1N/HNSKOPTION1N.dat（レコードの終わりがCR LFではありません））"
       "（ファイルは何も書いていません）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work;
    const std::filesystem::path app = work / "app", root = work / "replay";
    ASSERT_NO_FATAL_FAILURE(testing::WriteShippedFiles(app, false));
    ASSERT_NO_FATAL_FAILURE(
        testing::WriteWeekReplay(root, testing::OneRunnerRace(kRace, '2', "2022100001", "2015100001")));
    auto run = [&](const char* steps) { return testing::RunSteps(work.path(), app, root, steps); };
    const ProgramOutcome clean = run("1,2,4,5");
    ASSERT_EQ(clean.exitCode, 0) << ::testing::PrintToString(clean.out);
    const std::string damaged = c.damage(ReadFileBytes(app / c.file).value_or(""));
    ASSERT_TRUE(WriteFileBytes(app / c.file, damaged));
    const auto before = FolderContents(app);

    const ProgramOutcome o = run(c.steps);

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(std::find(o.out.begin(), o.out.end(), c.closing), o.out.end()) << ::testing::PrintToString(o.out);
    // The dam list's run rewrites the horses' files with what they held.
    EXPECT_EQ(FolderContents(app), before);
  }
}

}  // namespace
}  // namespace konshu
