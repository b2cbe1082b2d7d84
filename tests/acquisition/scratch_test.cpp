#include "acquisition/scratch.h"
#include "common/replacefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "acquisition/structure.h"
#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/folder_contents.h"
#include "support/io_faults.h"
#include "support/record_builder.h"
#include "support/file_size_limit.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;
using testing::WriteReplayFile;

// Two races on Saturday, one on Sunday; horse 01 of race 0303 is scratched,
// race 0407 of Sunday is cancelled.
const std::string kRace1 = "2026121206050303";
const std::string kRace2 = "2026121206050304";
const std::string kCancelled = "2026121309050407";

std::string Ra(const std::string& raceId, char kind) {
  return RecordBuilder::Of("RA", kind).Raw("RaceId", raceId).Raw("CreatedDate", "20261211").bytes();
}
std::string Se(const std::string& raceId, int umaban, const std::string& horse, char kind) {
  return RecordBuilder::Of("SE", kind)
      .Raw("RaceId", raceId)
      .Digits("Umaban", umaban)
      .Raw("PedigreeNo", horse)
      .Raw("CreatedDate", "20261211")
      .bytes();
}
std::string Um(const std::string& horse) { return RecordBuilder::Of("UM", '1').Raw("PedigreeNo", horse).bytes(); }

const std::string kHorseA = "2020100001", kHorseB = "2020100002", kHorseC = "2020100003";

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFolder::Set(app.path());
    // The week as step 2 leaves it: race 0303 with kinds 1 and 2, the others kind 2.
    Write("RATHISWEEKN.dat", {Ra(kRace1, '1'), Ra(kRace1, '2'), Ra(kRace2, '2'), Ra(kCancelled, '2')});
    Write("SETHISWEEKN.dat", {Se(kRace1, 1, kHorseA, '2'), Se(kRace1, 2, kHorseB, '2'), Se(kRace2, 1, kHorseB, '1'),
                              Se(kCancelled, 1, kHorseC, '2')});
    Write("UMTHISWEEKN.dat", {Um(kHorseA), Um(kHorseB), Um(kHorseC)});
    NullReporter quiet;
    RunStructureProcessing(quiet);
  }
  void Write(const char* name, const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    ASSERT_TRUE(WriteFileBytes(app / name, all));
  }
  void Day(const char* date, const std::vector<std::string>& records) {
    ASSERT_TRUE(WriteReplayFile(root / "0B12" / date, records));
  }
  ScratchResult Run() {
    ReplayJvLink jv(root.path());
    return RunScratchProcessing(jv, reporter, "ODDS");
  }
  std::vector<std::string> Records(const std::string& name, int length) const {
    RecordFile f(app / name, length, RecordFile::Mode::ReadOnly);
    std::vector<std::string> out;
    for (int64_t n = 1; n <= f.Count(); ++n) out.push_back(*f.Read(n));
    return out;
  }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(app / name).value_or("<missing>"); }

  TempDir app, root;
  RecordingReporter reporter;
};

TEST_F(ScratchTest, CancelledRaceAndRunnerLeaveTheSortedAndPerHorseFiles) {
  Day("20261213", {Ra(kCancelled, '9'), Se(kCancelled, 1, kHorseC, '9')});
  Day("20261212", {Ra(kRace1, '9'), Se(kRace1, 1, kHorseA, '9'), Se(kRace1, 2, kHorseB, '7')});
  const ScratchResult r = Run();
  EXPECT_EQ(r.dates, (std::vector<std::string>{"20261213", "20261212"}));
  EXPECT_EQ(r.failedStep, "");
  EXPECT_EQ(r.cancelledRaces, (std::vector<std::string>{"092026050407", "062026050303"}));
  EXPECT_EQ(r.cancelledRunners, (std::vector<std::string>{"09202605040701", "06202605030301"}));

  // Race 0303's records of kinds 1 and 2 both take the cancelled record; the
  // working copy keeps them, the sorted file holds only race 0304.
  EXPECT_EQ(Records("RATHISWEEKNNEW.dat", kRaceDetailSize), (std::vector<std::string>{Ra(kRace2, '2')}));
  EXPECT_EQ(Records("RATHISWEEKNNEWd.dat", kRaceDetailSize),
            (std::vector<std::string>{Ra(kRace1, '9'), Ra(kRace1, '9'), Ra(kRace2, '2'), Ra(kCancelled, '9')}));
  EXPECT_EQ(Records("SETHISWEEKNNEW.dat", kRaceRunnerSize), (std::vector<std::string>{Se(kRace1, 2, kHorseB, '2')}));
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/" + kHorseA + ".dat"), "");
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/" + kHorseB + ".dat"), Se(kRace1, 2, kHorseB, '2'));
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/" + kHorseC + ".dat"), "");

  // A second run appends the races of the days again and gives the same files.
  const std::string races = Bytes("RATHISWEEKNNEW.dat"), runners = Bytes("SETHISWEEKNNEW.dat");
  const std::string copy = Bytes("RATHISWEEKNNEWd.dat");
  Run();
  EXPECT_EQ(Bytes("RATHISWEEKNNEW.dat"), races);
  EXPECT_EQ(Bytes("SETHISWEEKNNEW.dat"), runners);
  EXPECT_EQ(Bytes("RATHISWEEKNNEWd.dat"), copy);
  // The dates now come from the rebuilt file, which holds Saturday alone.
  EXPECT_EQ(Records("RARIALTIME.dat", kRaceDetailSize).size(), 3u);
}

// One run opens each of its inputs once: the working copies are mapped for
// the check and the rebuilds alike, and the cancellations are taken from
// the real-time records the day fetch read and put in place.
TEST_F(ScratchTest, ARunOpensEachInputOnce) {
  Day("20261213", {Ra(kCancelled, '9'), Se(kCancelled, 1, kHorseC, '9')});
  ASSERT_TRUE(WriteFileBytes(app / "RARIALTIME.dat", Ra(kRace1, '7')));  // an earlier fetch's
  const testing::OpenCounter opens;
  const ScratchResult r = Run();
  EXPECT_EQ(r.failedStep, "");
  EXPECT_EQ(r.cancelledRaces, std::vector<std::string>{"092026050407"});
  for (const char* name : {"RATHISWEEKNNEW.dat", "RATHISWEEKNNEWd.dat", "SETHISWEEKNNEWd.dat", "RARIALTIME.dat",
                           "SERIALTIME.dat", "HRRIALTIME.dat", "KETTONUMTHISWEEKN.dat"})
    EXPECT_EQ(opens.Count(name), 1) << name;
}

TEST_F(ScratchTest, WithoutCancellationsKindOneStillLeavesAndUnknownRacesChangeNothing) {
  Day("20261213", {Ra("2026121308050401", '9'), Se("2026121308050401", 3, kHorseC, '9')});
  InitScratchWindow(*std::make_unique<ReplayJvLink>(root.path()), reporter, "ODDS");
  EXPECT_EQ(Records("RATHISWEEKNNEW.dat", kRaceDetailSize),
            (std::vector<std::string>{Ra(kRace1, '2'), Ra(kRace2, '2'), Ra(kCancelled, '2')}));
  EXPECT_EQ(Records("RATHISWEEKNNEWd.dat", kRaceDetailSize).size(), 4u);
  EXPECT_EQ(Records("SETHISWEEKNNEW.dat", kRaceRunnerSize).size(), 3u);
  EXPECT_EQ(reporter.StatusTexts("Text1"),
            (std::vector<std::string>{"中止処理中。。",
                                      "中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"}));
}

TEST_F(ScratchTest, AFailedRebuildKeepsTheOldSortedFileAndEndsTheJob) {
  Day("20261212", {Ra(kRace1, '9'), Se(kRace1, 1, kHorseA, '9')});
  const std::string races = Bytes("RATHISWEEKNNEW.dat"), runners = Bytes("SETHISWEEKNNEW.dat");
  // A folder that is not empty stands at the name the file is written aside
  // to, so the rebuilt file cannot be written.
  std::filesystem::create_directories(TemporaryBeside(app / "RATHISWEEKNNEW.dat") / "in-the-way");
  ReplayJvLink jv(root.path());
  const ScratchResult r = InitScratchWindow(jv, reporter, "ODDS");
  // Named with the system's reason: something exists under that name.
  EXPECT_EQ(r.failedStep, "RATHISWEEKNNEW.dat（ファイルが存在します）");
  EXPECT_EQ(Bytes("RATHISWEEKNNEW.dat"), races);
  EXPECT_EQ(Bytes("SETHISWEEKNNEW.dat"), runners);  // the job ended before the runners
  EXPECT_EQ(reporter.LastStatus("Text1"),
            "中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"
            "（RATHISWEEKNNEW.dat（ファイルが存在します）の処理に失敗したため中止処理を終えました）");
}


// The sorted race file or a working copy holding a record of another kind
// in its middle (another file's kind in its first bytes, or zero bytes as a
// power cut can leave them): named with why before anything is fetched,
// and nothing is rebuilt.
TEST_F(ScratchTest, AWorkingCopyWithARecordOfAnotherKindIsNamedAndNothingIsRebuilt) {
  Day("20261212", {Ra(kRace1, '9'), Se(kRace1, 1, kHorseA, '9')});
  const struct {
    const char* copy;
    size_t length;
    const char* otherKind;  // none: the middle record is zero bytes
  } cases[] = {
      {"RATHISWEEKNNEW.dat", kRaceDetailSize, "SE"},
      {"RATHISWEEKNNEW.dat", kRaceDetailSize, nullptr},
      {"RATHISWEEKNNEWd.dat", kRaceDetailSize, "SE"},
      {"RATHISWEEKNNEWd.dat", kRaceDetailSize, nullptr},
      {"SETHISWEEKNNEWd.dat", kRaceRunnerSize, "RA"},
      {"SETHISWEEKNNEWd.dat", kRaceRunnerSize, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.copy) + (c.otherKind ? " marked " + std::string(c.otherKind) : " zero bytes"));
    NullReporter quiet;
    RunStructureProcessing(quiet);  // the week as step 2 leaves it, again
    std::string bytes = Bytes(c.copy);
    ASSERT_GE(bytes.size(), 3 * c.length);
    if (c.otherKind) {
      bytes.replace(c.length, 2, c.otherKind);
    } else {
      bytes.replace(c.length, c.length, std::string(c.length, '\0'));
    }
    ASSERT_TRUE(WriteFileBytes(app / c.copy, bytes));
    const auto before = testing::FolderContents(app.path());

    ReplayJvLink jv(root.path());
    const ScratchResult r = InitScratchWindow(jv, reporter, "ODDS");

    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.failedStep, std::string(c.copy) + "（種別の違うレコードがあります）");
    EXPECT_EQ(reporter.LastStatus("Text1"), std::string(kScratchEndText) + "（" + c.copy +
                                                "（種別の違うレコードがあります）の処理に失敗したため中止処理を終えました）");
    EXPECT_EQ(testing::FolderContents(app.path()), before);
  }
}


// The horse list the per-horse files are rebuilt for, there but not whole
// (a line of NUL bytes, a last line without its end, a folder): named with
// why before anything is fetched, and nothing is rebuilt. Without a list
// the sorted files are rebuilt and the per-horse files are not.
TEST_F(ScratchTest, AHorseListThatIsThereButNotWholeIsNamedAndNothingIsRebuilt) {
  Day("20261212", {Ra(kRace1, '9'), Se(kRace1, 1, kHorseA, '9')});
  const std::string list = Bytes("KETTONUMTHISWEEKN.dat");
  ASSERT_EQ(list, "\"" + kHorseA + "\"\r\n\"" + kHorseB + "\"\r\n\"" + kHorseC + "\"\r\n");
  const std::string line = "\"" + kHorseB + "\"";
  const struct {
    const char* what;
    std::string bytes;  // none: a folder stands there
    const char* reason;
  } cases[] = {
      {"a line of NUL bytes", "\"" + kHorseA + "\"\r\n" + std::string(line.size(), '\0') + "\r\n", "NULバイトがあります"},
      {"a last line without its end", list.substr(0, list.size() - 2), "最後の行に行末がありません"},
      {"a folder", "", "フォルダです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(app / "KETTONUMTHISWEEKN.dat");
    if (c.bytes.empty()) {
      std::filesystem::create_directories(app / "KETTONUMTHISWEEKN.dat" / "x");
    } else {
      ASSERT_TRUE(WriteFileBytes(app / "KETTONUMTHISWEEKN.dat", c.bytes));
    }
    const auto before = testing::FolderContents(app.path());

    ReplayJvLink jv(root.path());
    const ScratchResult r = InitScratchWindow(jv, reporter, "ODDS");

    EXPECT_EQ(r.failedStep, std::string("KETTONUMTHISWEEKN.dat（") + c.reason + "）");
    EXPECT_EQ(reporter.LastStatus("Text1"), std::string(kScratchEndText) + "（KETTONUMTHISWEEKN.dat（" + c.reason +
                                                "）の処理に失敗したため中止処理を終えました）");
    EXPECT_EQ(testing::FolderContents(app.path()), before);
  }

  std::filesystem::remove_all(app / "KETTONUMTHISWEEKN.dat");
  ReplayJvLink jv(root.path());
  const ScratchResult r = InitScratchWindow(jv, reporter, "ODDS");
  EXPECT_EQ(r.failedStep, "");
  EXPECT_TRUE(r.horseFiles.listMissing);
  EXPECT_EQ(Records("RATHISWEEKNNEW.dat", kRaceDetailSize),
            (std::vector<std::string>{Ra(kRace2, '2'), Ra(kCancelled, '2')}));
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/" + kHorseA + ".dat"), Se(kRace1, 1, kHorseA, '2'));
}


// A working copy that cannot be written back (something in the way of the
// name it is written aside to, a full disk) ends the job before its sorted
// file: both keep their bytes; the races, done before the runners, stay done.
TEST_F(ScratchTest, AWorkingCopyThatCannotBeWrittenEndsTheJobBeforeItsSortedFile) {
  Day("20261212", {Ra(kRace1, '9'), Se(kRace1, 1, kHorseA, '9')});
  const struct {
    const char* copy;
    bool fullDisk;  // else a folder that is not empty stands at the copy's temporary name
    const char* failedStep;
    const char* sorted;  // the copy's sorted file, kept as it was
    std::vector<std::string> sortedRaces;  // as step 2 leaves them, or after the cancellation of race 0303
  } cases[] = {
      {"RATHISWEEKNNEWd.dat", false, "RATHISWEEKNNEWd.dat（ファイルが存在します）", "RATHISWEEKNNEW.dat",
       {Ra(kRace1, '1'), Ra(kRace1, '2'), Ra(kRace2, '2'), Ra(kCancelled, '2')}},
      {"RATHISWEEKNNEWd.dat", true, "RATHISWEEKNNEWd.dat（ファイルが大きすぎます）", "RATHISWEEKNNEW.dat",
       {Ra(kRace1, '1'), Ra(kRace1, '2'), Ra(kRace2, '2'), Ra(kCancelled, '2')}},
      {"SETHISWEEKNNEWd.dat", false, "SETHISWEEKNNEWd.dat（ファイルが存在します）", "SETHISWEEKNNEW.dat",
       {Ra(kRace2, '2'), Ra(kCancelled, '2')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failedStep);
    NullReporter quiet;
    RunStructureProcessing(quiet);  // the week as step 2 leaves it, again
    const std::string copy = Bytes(c.copy), sorted = Bytes(c.sorted), horse = Bytes("UMAGOTOTHISWEEKN/" + kHorseA + ".dat");
    const std::filesystem::path inTheWay = TemporaryBeside(app / c.copy) / "in-the-way";
    ScratchResult r;
    if (c.fullDisk) {
      // Room for the fetched records, not for the four race records of the copy.
      const testing::FileSizeLimit disk(3 * kRaceDetailSize);
      r = Run();
    } else {
      std::filesystem::create_directories(inTheWay);
      r = Run();
      std::filesystem::remove_all(inTheWay.parent_path());
    }
    EXPECT_EQ(r.failedStep, c.failedStep);
    EXPECT_EQ(Bytes(c.copy), copy);
    EXPECT_EQ(Bytes(c.sorted), sorted);
    EXPECT_EQ(Records("RATHISWEEKNNEW.dat", kRaceDetailSize), c.sortedRaces);
    EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/" + kHorseA + ".dat"), horse);  // the per-horse step never ran
    for (const auto& e : std::filesystem::directory_iterator(app.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

}  // namespace
}  // namespace konshu
