// What the fetching jobs do with an input they cannot read whole: a replay
// file or real-time key that is a folder, a named pipe, refused, cut or
// empty, a week file that is a folder, a named pipe, cut or has LF line
// ends, opens that find no descriptor left, few descriptors. Each table gives the
// job's failure, its note, and the application folder before and after.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/fetch_week.h"
#include "acquisition/odds_tables.h"
#include "acquisition/race_file_update.h"
#include "acquisition/realtime.h"
#include "acquisition/replay_jvlink.h"
#include "acquisition/scratch.h"
#include "acquisition/structure.h"
#include "acquisition/week_odds.h"
#include "common/fileresult.h"
#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/descriptor_limit.h"
#include "support/folder_contents.h"
#include "support/io_faults.h"
#include "support/open_error.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::DescriptorLimit;
using testing::FolderContents;
using testing::OpenError;
using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;
using testing::WriteReplayFile;

const std::string kSat = "2026121206050303";
const std::string kSun = "2026121206050304";
const std::string kCancelled = "2026121309050407";
const std::string kHorse = "2020100001";

std::string Ra(const std::string& raceId, char kind) {
  return RecordBuilder::Of("RA", kind).Raw("RaceId", raceId).Raw("CreatedDate", "20261211").bytes();
}
std::string Se(const std::string& raceId, int umaban, char kind) {
  return RecordBuilder::Of("SE", kind)
      .Raw("RaceId", raceId)
      .Digits("Umaban", umaban)
      .Raw("PedigreeNo", kHorse)
      .Raw("CreatedDate", "20261211")
      .bytes();
}
std::string Odds(const char* type, const std::string& raceId) {
  return RecordBuilder::Of(type, '4').Raw("RaceId", raceId).bytes();
}
// Odds of an earlier fetch of one race.
const std::string kEarlierSunOdds = RecordBuilder::Of("O6", '4').Raw("RaceId", kSun).Raw("AnnouncedTime", "12120930").bytes();

std::string Joined(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return all;
}
// The same records with LF line ends.
std::string WithLfEnds(std::string bytes) {
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) bytes.erase(at, 1);
  return bytes;
}

// How a file is spoiled: zero bytes are the length of its records (as a
// power cut can leave a file); another item's are the records of another
// race or day in its place. A named pipe has no writer: a job that waited
// on it would never end. Refused and no descriptor leave the file whole, and its open
// fails as the system fails it (OpenErrorOf).
enum class Spoil {
  kFolder,
  kPipe,
  kCut,
  kEmpty,
  kLfEnds,
  kZeros,
  kAnotherItem,
  kRefused,
  kNoDescriptor,
  kNoSystemDescriptor,
  kAbsent
};
const char* Name(Spoil s) {
  switch (s) {
    case Spoil::kFolder: return "a folder";
    case Spoil::kPipe: return "a named pipe";
    case Spoil::kCut: return "cut mid-record";
    case Spoil::kEmpty: return "empty";
    case Spoil::kLfEnds: return "LF line ends";
    case Spoil::kZeros: return "zero bytes";
    case Spoil::kAnotherItem: return "another item's records";
    case Spoil::kRefused: return "refused";
    case Spoil::kNoDescriptor: return "no descriptor left in the process";
    case Spoil::kNoSystemDescriptor: return "no descriptor left in the system";
    case Spoil::kAbsent: return "absent";
  }
  return "";
}
// The error the open of a file spoiled so fails with; 0 for none.
int OpenErrorOf(Spoil s) {
  switch (s) {
    case Spoil::kRefused: return EACCES;
    case Spoil::kNoDescriptor: return EMFILE;
    case Spoil::kNoSystemDescriptor: return ENFILE;
    default: return 0;
  }
}
// Puts `bytes`, spoiled, at `file` (whatever stood there is removed first);
// `other` are another item's records; a file whose open is to fail is put
// whole (PlantOpenError).
void PutSpoiled(const std::filesystem::path& file, const std::string& bytes, Spoil spoil,
                const std::string& other = "") {
  std::filesystem::remove_all(file);
  std::filesystem::create_directories(file.parent_path());
  switch (spoil) {
    case Spoil::kFolder:
      std::filesystem::create_directories(file / "inside");
      return;
    case Spoil::kPipe: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); return;
    case Spoil::kRefused:
    case Spoil::kNoDescriptor:
    case Spoil::kNoSystemDescriptor:
      ASSERT_TRUE(WriteFileBytes(file, bytes));
      return;
    case Spoil::kCut: ASSERT_TRUE(WriteFileBytes(file, bytes.substr(0, bytes.size() - 100))); return;
    case Spoil::kEmpty: ASSERT_TRUE(WriteFileBytes(file, "")); return;
    case Spoil::kLfEnds: ASSERT_TRUE(WriteFileBytes(file, WithLfEnds(bytes))); return;
    case Spoil::kZeros: ASSERT_TRUE(WriteFileBytes(file, std::string(bytes.size(), '\0'))); return;
    case Spoil::kAnotherItem: ASSERT_TRUE(WriteFileBytes(file, other)); return;
    case Spoil::kAbsent: return;
  }
}
// Makes every open of `file`'s name fail as `spoil` says while `planted`
// holds it (the folder is read around it, with every file as it is).
void PlantOpenError(std::optional<OpenError>& planted, Spoil spoil, const std::filesystem::path& file) {
  if (OpenErrorOf(spoil) != 0) planted.emplace(OpenErrorOf(spoil), file.filename().string());
}

// The week as step ② leaves it on Sunday morning, the real-time files of an
// earlier fetch, and a replay root with both race days and the odds of two
// races.
class UnreadableInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFolder::Set(app.path());
    ASSERT_TRUE(WriteFileBytes(app / "RATHISWEEKN.dat", Joined({Ra(kSat, '2'), Ra(kSun, '2'), Ra(kCancelled, '2')})));
    ASSERT_TRUE(WriteFileBytes(app / "SETHISWEEKN.dat", Joined({Se(kSat, 1, '2'), Se(kCancelled, 1, '2')})));
    ASSERT_TRUE(WriteFileBytes(app / "UMTHISWEEKN.dat", RecordBuilder::Of("UM", '1').Raw("PedigreeNo", kHorse).bytes()));
    NullReporter quiet;
    RunStructureProcessing(quiet);
    ASSERT_TRUE(WriteFileBytes(app / "RARIALTIME.dat", Ra(kSat, '7')));
    ASSERT_TRUE(WriteFileBytes(app / "O6RIALTIME.dat", Odds("O6", kSat) + kEarlierSunOdds));

    Day("20261212", {Ra(kSat, '7'), Se(kSat, 1, '7')});
    Day("20261213", {Ra(kCancelled, '9'), Se(kCancelled, 1, '9')});
    for (const std::string& id : {kSat, kSun, kCancelled})
      ASSERT_TRUE(WriteReplayFile(root / "0B30" / id, {Odds("O1", id), Odds("O2", id), Odds("O6", id)}));
  }
  void Day(const std::string& date, const std::vector<std::string>& records) {
    ASSERT_TRUE(WriteReplayFile(root / "0B12" / date, records));
  }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(app / name).value_or("<none>"); }

  TempDir app, root;
  RecordingReporter reporter;
};

// A recorded day that is a folder, a named pipe, cut, empty, has LF line
// ends, or cannot be opened (refused, no descriptor): the scratch
// processing takes no cancellation without it and changes nothing; a day
// with no recording at all has no data.
TEST_F(UnreadableInputs, ScratchWithARecordedDayItCannotReadChangesNothing) {
  const std::string day = Joined({Ra(kCancelled, '9'), Se(kCancelled, 1, '9')});
  const struct {
    Spoil spoil;
    std::string note;
  } cases[] = {
      {Spoil::kFolder, "（読み込みエラー 20261213 RC=-103 0B12/20261213（フォルダです））"},
      {Spoil::kPipe, "（読み込みエラー 20261213 RC=-103 0B12/20261213（名前付きパイプです））"},
      {Spoil::kRefused, "（読み込みエラー 20261213 RC=-103 0B12/20261213（許可がありません））"},
      {Spoil::kNoDescriptor, "（読み込みエラー 20261213 RC=-103 0B12/20261213（ファイルを開きすぎです））"},
      {Spoil::kNoSystemDescriptor,
       "（読み込みエラー 20261213 RC=-103 0B12/20261213（システム中のファイルを開きすぎです））"},
      {Spoil::kCut, "（壊れたレコードのある日: 0B12/20261213（壊れたレコード SE 1件））"},
      {Spoil::kEmpty, "（読み込みエラー 20261213 RC=-103 0B12/20261213（途中で切れています））"},
      {Spoil::kLfEnds, "（壊れたレコードのある日: 0B12/20261213（壊れたレコード RA 1件 SE 1件））"},
      {Spoil::kZeros, "（壊れたレコードのある日: 0B12/20261213（壊れたレコード 0x0000 1件））"},
      {Spoil::kAnotherItem, "（壊れたレコードのある日: 0B12/20261213（壊れたレコード RA 1件 SE 1件））"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.spoil));
    PutSpoiled(root / "0B12" / "20261213", day, c.spoil, Joined({Ra(kSat, '9'), Se(kSat, 1, '9')}));
    const auto before = FolderContents(app.path());
    std::optional<OpenError> planted;
    PlantOpenError(planted, c.spoil, root / "0B12" / "20261213");
    ReplayJvLink jv(root.path());
    const ScratchResult r = InitScratchWindow(jv, reporter, "ODDS");
    planted.reset();
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(r.cancelledRaces.empty());
    EXPECT_EQ(reporter.LastStatus("Text1"), std::string(kScratchEndText) + c.note + "（中止処理をせずファイルは前回のままです）");
    EXPECT_EQ(FolderContents(app.path()), before);
  }

  // No recording of the day: no data, and the other day is taken in.
  std::filesystem::remove_all(root / "0B12" / "20261213");
  ReplayJvLink jv(root.path());
  const ScratchResult r = InitScratchWindow(jv, reporter, "ODDS");
  EXPECT_FALSE(r.Failed()) << reporter.LastStatus("Text1");
  EXPECT_EQ(Bytes("RARIALTIME.dat"), Ra(kSat, '7') + Ra(kSat, '7'));
}

// The week files Ⅱ, Ⅲ and the scratch processing walk, and the real-time
// files the day fetch adds to: there and not whole, each is named and the
// job writes nothing. So is a week file a job cannot do without, absent or
// empty (Ⅱ and Ⅲ would rewrite their odds files empty, the scratch
// processing its sorted files).
TEST_F(UnreadableInputs, AWeekOrRealTimeFileNotWholeIsNamedAndNothingIsWritten) {
  enum Job { kII, kIII, kScratch };
  const struct {
    Job job;
    const char* file;
    Spoil spoil;
    std::string note;
  } cases[] = {
      {kII, "RATHISWEEKNNEW.dat", Spoil::kFolder, "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（フォルダです））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kPipe,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（名前付きパイプです））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kNoSystemDescriptor,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（システム中のファイルを開きすぎです））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kCut,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（長さがレコードの倍数ではありません））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kLfEnds,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（長さがレコードの倍数ではありません））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kZeros,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（種別の違うレコードがあります））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kEmpty,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（ファイルが空です））"},
      {kII, "RATHISWEEKNNEW.dat", Spoil::kAbsent,
       "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat（ファイルがありません））"},
      {kIII, "RATHISWEEKN.dat", Spoil::kFolder, "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（フォルダです））"},
      {kIII, "RATHISWEEKN.dat", Spoil::kZeros,
       "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（種別の違うレコードがあります））"},
      {kIII, "RATHISWEEKN.dat", Spoil::kRefused,
       "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（許可がありません））"},
      {kIII, "RATHISWEEKN.dat", Spoil::kCut,
       "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（長さがレコードの倍数ではありません））"},
      {kIII, "RATHISWEEKNNEW.dat", Spoil::kFolder,
       "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKNNEW.dat（フォルダです））"},
      {kIII, "RATHISWEEKN.dat", Spoil::kEmpty,
       "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat（ファイルが空です））"},
      {kIII, "RATHISWEEKNNEW.dat", Spoil::kAbsent,
       "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKNNEW.dat（ファイルがありません））"},
      {kScratch, "RATHISWEEKNNEW.dat", Spoil::kFolder,
       std::string(kScratchEndText) + "（RATHISWEEKNNEW.dat（フォルダです）の処理に失敗したため中止処理を終えました）"},
      {kScratch, "RARIALTIME.dat", Spoil::kPipe,
       std::string(kScratchEndText) + "（読めない速報ファイル: RARIALTIME.dat（名前付きパイプです））"
                                      "（中止処理をせずファイルは前回のままです）"},
      {kScratch, "RARIALTIME.dat", Spoil::kNoDescriptor,
       std::string(kScratchEndText) + "（読めない速報ファイル: RARIALTIME.dat（ファイルを開きすぎです））"
                                      "（中止処理をせずファイルは前回のままです）"},
      {kScratch, "RARIALTIME.dat", Spoil::kCut,
       std::string(kScratchEndText) + "（読めない速報ファイル: RARIALTIME.dat（長さがレコードの倍数ではありません））"
                                      "（中止処理をせずファイルは前回のままです）"},
      {kScratch, "RARIALTIME.dat", Spoil::kZeros,
       std::string(kScratchEndText) + "（読めない速報ファイル: RARIALTIME.dat（種別の違うレコードがあります））"
                                      "（中止処理をせずファイルは前回のままです）"},
      {kScratch, "RATHISWEEKNNEWd.dat", Spoil::kCut,
       std::string(kScratchEndText) +
           "（RATHISWEEKNNEWd.dat（長さがレコードの倍数ではありません）の処理に失敗したため中止処理を終えました）"},
      {kScratch, "RATHISWEEKNNEW.dat", Spoil::kEmpty,
       std::string(kScratchEndText) + "（RATHISWEEKNNEW.dat（ファイルが空です）の処理に失敗したため中止処理を終えました）"},
      {kScratch, "RATHISWEEKNNEWd.dat", Spoil::kEmpty,
       std::string(kScratchEndText) + "（RATHISWEEKNNEWd.dat（ファイルが空です）の処理に失敗したため中止処理を終えました）"},
      {kScratch, "SETHISWEEKNNEWd.dat", Spoil::kAbsent,
       std::string(kScratchEndText) +
           "（SETHISWEEKNNEWd.dat（ファイルがありません）の処理に失敗したため中止処理を終えました）"},
  };
  const RunZeroFields fields = RaceFileRunZeroFields();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + Name(c.spoil));
    const std::string whole = Bytes(c.file);
    PutSpoiled(app / c.file, whole, c.spoil);
    const auto before = FolderContents(app.path());
    std::optional<OpenError> planted;
    PlantOpenError(planted, c.spoil, app / c.file);
    ReplayJvLink jv(root.path());
    bool failed = false;
    if (c.job == kII) {
      failed = FetchRealTimeOdds(jv, reporter, "RT").Failed();
    } else if (c.job == kIII) {
      RealTimeResults r;
      ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
      failed = r.Failed();
    } else {
      failed = InitScratchWindow(jv, reporter, "ODDS").Failed();
    }
    planted.reset();
    EXPECT_TRUE(failed);
    EXPECT_EQ(reporter.LastStatus("Text1"), c.note);
    EXPECT_EQ(FolderContents(app.path()), before);
    std::filesystem::remove_all(app / c.file);
    ASSERT_TRUE(WriteFileBytes(app / c.file, whole));
  }
}

// A full disk while ①, the week odds or Ⅱ write their files: the closing
// text counts the records and names each file with the system's reason,
// as every other failed write does, and the files stay as they were.
TEST_F(UnreadableInputs, AFullDiskNamesEachFileWithWhyAndKeepsTheFiles) {
  std::filesystem::create_directories(app / "OPTION1N");
  ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / "STALLION.dat", "x"));
  ASSERT_TRUE(WriteReplayFile(root / std::string(kWeekDataSet) / "a.dat", {Ra(kSat, '2'), Se(kSat, 1, '2')}));
  ASSERT_TRUE(WriteReplayFile(root / std::string(kWeekDataSet) / "c.dat", {Ra(kSun, '2')}));
  ASSERT_TRUE(WriteReplayFile(root / std::string(kWeekOddsDataSet) / "a.dat", {Odds("O2", kSat)}));
  const std::string full = FailureNote(ENOSPC);
  ASSERT_EQ(full, "（デバイスに空き領域がありません）");
  enum Job { kWeek, kOdds, kII };
  const struct {
    Job job;
    std::string box;
    std::string closing;
  } cases[] = {
      // Each week file is written whole at its close: the runner's, then the races'.
      {kWeek, "Text1",
       std::string(kFetchEndText) + "（書き込めなかったレコード 3件）（書き込めなかったファイル: SETHISWEEKN.dat" + full +
           " RATHISWEEKN.dat" + full + "）"},
      {kOdds, "Text1",
       std::string(kWeekOddsEndText) + "（書き込めなかったレコード 1件）（書き込めなかったファイル: O2THISWEEKN.dat" + full +
           "）（" + std::string(kWeekOddsKeptNote) + "）"},
      // Three races, each with trifecta and quinella odds.
      {kII, "Text1",
       "速報オッズ取得完了（書き込めなかったレコード 6件）（書き込めなかったファイル: O6RIALTIME.dat" + full +
           " O2RIALTIME.dat" + full + "）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing);
    const auto before = FolderContents(app.path());
    ReplayJvLink jv(root.path());
    DownloadOwner owner;
    PollingDownloadDialog dialog(reporter);
    bool failed = false;
    SetWriteErrorForTesting(ENOSPC);
    if (c.job == kWeek) {
      failed = FetchWeekData(jv, reporter, dialog, owner, "ID").Failed();
    } else if (c.job == kOdds) {
      failed = FetchWeekOdds(jv, reporter, dialog, owner, "ID").Failed();
    } else {
      failed = FetchRealTimeOdds(jv, reporter, "RT").Failed();
    }
    SetWriteErrorForTesting(0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(reporter.LastStatus(c.box), c.closing);
    EXPECT_EQ(FolderContents(app.path()), before);
  }
}

// A race file Ⅲ would take run 0 into, there and not whole: named with "/"
// as every file name is, and left as it was; the real-time files are
// fetched all the same.
TEST_F(UnreadableInputs, ARaceFileTheResultsCannotReadWholeIsNamedAndLeftAsItWas) {
  // One horse's record, horse number 01, ended by CR LF.
  const RunZeroFields fields = RaceFileRunZeroFields();
  std::string horse(static_cast<size_t>(fields.recordLength), '\0');
  horse.replace(static_cast<size_t>(fields.umaban.pos - 1), 2, "01");
  horse.replace(horse.size() - 2, 2, "\r\n");
  const std::filesystem::path raceFile = app / "RACE" / "202612120603.dat";
  const struct {
    Spoil spoil;
    std::string reason;
  } cases[] = {
      {Spoil::kFolder, "（フォルダです）"},
      {Spoil::kCut, "（長さがレコードの倍数ではありません）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.spoil));
    PutSpoiled(raceFile, horse, c.spoil);
    const auto before = FolderContents(app / "RACE");
    ReplayJvLink jv(root.path());
    RealTimeResults r;
    ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(reporter.LastStatus("Text1"),
              "速報払戻等取得及び処理完了（読めなかったファイル: RACE/202612120603.dat" + c.reason + "）");
    EXPECT_EQ(FolderContents(app / "RACE"), before);
    EXPECT_TRUE(r.days.replaced);
  }
}

// One race's recording a folder, a named pipe, refused, cut, of zero bytes
// or another race's: that race is named and keeps the odds lines it had,
// the others go on, in Ⅱ and in the win odds of Ⅲ alike.
TEST_F(UnreadableInputs, ARaceRecordingItCannotReadIsNamedAndTheOthersGoOn) {
  const std::string race = Joined({Odds("O1", kSun), Odds("O2", kSun), Odds("O6", kSun)});
  const std::string earlierSunWin = RecordBuilder::Of("O1", '4').Raw("RaceId", kSun).Raw("AnnouncedTime", "12120930").bytes();
  const struct {
    Spoil spoil;
    std::string named;
  } cases[] = {
      {Spoil::kFolder, "0B30/" + kSun + "（フォルダです）"},
      {Spoil::kPipe, "0B30/" + kSun + "（名前付きパイプです）"},
      {Spoil::kRefused, "0B30/" + kSun + "（許可がありません）"},
      {Spoil::kCut, "0B30/" + kSun + "（壊れたレコード O6 1件）"},
      {Spoil::kLfEnds, "0B30/" + kSun + "（壊れたレコード O1 1件 O2 1件 O6 1件）"},
      {Spoil::kZeros, "0B30/" + kSun + "（壊れたレコード 0x0000 1件）"},
      {Spoil::kAnotherItem, "0B30/" + kSun + "（壊れたレコード O1 1件 O2 1件 O6 1件）"},
  };
  const RunZeroFields fields = RaceFileRunZeroFields();
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.spoil));
    PutSpoiled(root / "0B30" / kSun, race, c.spoil, Joined({Odds("O1", kSat), Odds("O2", kSat), Odds("O6", kSat)}));
    std::optional<OpenError> planted;
    PlantOpenError(planted, c.spoil, root / "0B30" / kSun);
    ReplayJvLink jv(root.path());
    const RaceOddsFetchResult r = FetchRealTimeOdds(jv, reporter, "RT");
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.failedRaces, std::vector<std::string>{c.named});
    // The walk goes last first; the race named keeps its earlier line.
    EXPECT_EQ(Bytes("O6RIALTIME.dat"), Odds("O6", kCancelled) + kEarlierSunOdds + Odds("O6", kSat));
    ASSERT_TRUE(WriteFileBytes(app / "O6RIALTIME.dat", Odds("O6", kSat) + kEarlierSunOdds));

    ASSERT_TRUE(WriteFileBytes(app / "O1RIALTIME.dat", earlierSunWin));
    RealTimeResults results;
    ShowRealTimeResults(jv, reporter, "RES", false, &results, &fields);
    planted.reset();
    EXPECT_TRUE(results.Failed());
    // A recording that cannot be opened ends its race's reads in an error.
    const bool unopened = c.spoil == Spoil::kFolder || c.spoil == Spoil::kPipe || c.spoil == Spoil::kRefused;
    const std::string readError = unopened ? "（読み込みエラーで終えたレース 1件）" : "";
    EXPECT_EQ(reporter.LastStatus("Text1"), "速報払戻等取得及び処理完了" + readError + "（読めなかったレース: " + c.named + "）");
    EXPECT_EQ(Bytes("O1RIALTIME.dat"), Odds("O1", kCancelled) + earlierSunWin + Odds("O1", kSat));
  }
}

// The odds a table pass is made from, there and not whole: named, and no
// table of any pass is written.
TEST_F(UnreadableInputs, OddsTablesFromAnOddsFileNotWholeWriteNothing) {
  const std::string trifecta = Odds("O6", kSat);
  const struct {
    Spoil spoil;
    const char* reason;
  } cases[] = {
      {Spoil::kFolder, "（フォルダです）"},
      {Spoil::kPipe, "（名前付きパイプです）"},
      {Spoil::kNoSystemDescriptor, "（システム中のファイルを開きすぎです）"},
      {Spoil::kCut, "（最後の行に行末がありません）"},
  };
  for (const auto& [spoil, reason] : cases) {
    SCOPED_TRACE(Name(spoil));
    PutSpoiled(app / "O6RIALTIME.dat", trifecta, spoil);
    ASSERT_TRUE(WriteFileBytes(app / "O2RIALTIME.dat", Odds("O2", kSat)));
    const auto before = FolderContents(app.path());
    std::optional<OpenError> planted;
    PlantOpenError(planted, spoil, app / "O6RIALTIME.dat");
    const OddsTablesResult r = OddsTableBuilder(kOddsSourceRealTime);
    planted.reset();
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.unreadSources, std::vector<std::string>{"O6RIALTIME.dat" + std::string(reason)});
    EXPECT_EQ(FolderContents(app.path()), before);
  }
}

// A stop between the day fetch's writes (planted: the process ends as the
// second day is opened) leaves the real-time files as they were, never the
// first day's records alone.
TEST_F(UnreadableInputs, AStopDuringTheDayFetchLeavesTheRealTimeFilesAsTheyWere) {
  class StopAtSecondDay : public ReplayJvLink {
   public:
    using ReplayJvLink::ReplayJvLink;
    int RealTimeOpen(std::string_view dataSet, std::string_view key) override {
      if (++opens_ == 2) ::_exit(7);
      return ReplayJvLink::RealTimeOpen(dataSet, key);
    }

   private:
    int opens_ = 0;
  };
  const auto before = FolderContents(app.path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NullReporter quiet;
    StopAtSecondDay jv(root.path());
    RunScratchProcessing(jv, quiet, "ODDS");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);  // stopped at the planted place
  EXPECT_EQ(FolderContents(app.path()), before);
}

// Step ①: a recorded file that cannot be read, a data set that cannot be
// listed, or too few descriptors for the fetch's own files: a JVRead or
// JVOpen error or a named file, and the previous week's files stay.
class FetchWeekInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFolder::Set(app.path());
    std::filesystem::create_directories(app / "OPTION1N");
    ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / "STALLION.dat", "x"));
    for (const std::string& name : WeekRecordFileNames()) ASSERT_TRUE(WriteFileBytes(app / name, "last week"));
    set = root / std::string(kWeekDataSet);
    ASSERT_TRUE(WriteReplayFile(set / "a.dat", {Ra(kSat, '2'), Se(kSat, 1, '2')}));
    ASSERT_TRUE(WriteReplayFile(set / "c.dat", {Ra(kSun, '2')}));
  }
  FetchWeekResult Fetch() {
    ReplayJvLink jv(root.path());
    DownloadOwner owner;
    PollingDownloadDialog dialog(reporter);
    return FetchWeekData(jv, reporter, dialog, owner, "ID");
  }
  TempDir app, root;
  std::filesystem::path set;
  RecordingReporter reporter;
};

TEST_F(FetchWeekInputs, ARecordedFileItCannotReadIsAReadErrorAndTheWeekStays) {
  std::filesystem::create_directories(set / "b.dat" / "inside");
  const auto before = FolderContents(app.path());
  const FetchWeekResult r = Fetch();
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(reporter.Messages(),
            std::vector<std::string>{"JVReadエラー。 RC=-103（読めないファイル: TOKURACETCVNRCVN/b.dat（フォルダです））"});
  EXPECT_EQ(FolderContents(app.path()), before);
  // The replay changed nothing of its recording.
  EXPECT_TRUE(std::filesystem::is_directory(set / "b.dat" / "inside"));

  // A data set that is no folder cannot be listed: an open error, not "no data".
  std::filesystem::remove_all(set);
  ASSERT_TRUE(WriteFileBytes(set, "x"));
  std::filesystem::create_directories(root / "0B12");  // still a replay root
  reporter = RecordingReporter();
  EXPECT_TRUE(Fetch().Failed());
  EXPECT_EQ(reporter.Messages(), std::vector<std::string>{"JVOpenエラー。RC=-101（読めないフォルダ: TOKURACETCVNRCVN" +
                                                          FailureNote(ENOTDIR) + "）"});
  EXPECT_EQ(FolderContents(app.path()), before);
}

TEST_F(FetchWeekInputs, TooFewDescriptorsKeepTheWeekWhereverTheFetchStops) {
  const auto before = FolderContents(app.path());
  // The five files of the fetch and one recorded file at a time take six
  // descriptors; with fewer the fetch stops somewhere.
  for (int spare = 0; spare < 6; ++spare) {
    SCOPED_TRACE(spare);
    reporter = RecordingReporter();
    FetchWeekResult r;
    {
      DescriptorLimit limit(spare);
      r = Fetch();
    }
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(FolderContents(app.path()), before);
  }
  const FetchWeekResult r = Fetch();
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.stored[0], 2);
}

}  // namespace
}  // namespace konshu
