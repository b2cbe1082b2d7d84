// Step ⑥ with the program's writers on a small hand-built week: a race file
// that cannot be written costs that file alone, however it fails; a run
// whose inputs leave nothing to compute changes no file and ends with 1;
// a race cancelled after an earlier run loses the files that run made for
// it alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/exrecord.h"
#include "common/recordfile.h"
#include "prediction/run.h"
#include "prediction/week_fixture.h"
#include "support/file_bytes.h"
#include "support/descriptor_limit.h"
#include "support/file_size_limit.h"
#include "support/io_faults.h"
#include "support/open_error.h"
#include "support/recording_reporter.h"
#include "support/run_program.h"
#include "writers/standard_writers.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::PredictionFolder;
using testing::RaceRecord;
using testing::RunnerRecord;

// Race 1 of Tokyo (three horses) and race 11 of Nakayama (two), on 26 May
// 2024.
const std::string kRace1 = "2024052605020201", kRace2 = "2024052606020211";
const std::string kKey1 = "202405260501", kKey2 = "202405260611";

// Every file under `folder` with its bytes, by its name relative to it.
using Files = std::map<std::string, std::string>;
Files FilesOf(const fs::path& folder) {
  Files files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = ReadFileBytes(e.path()).value_or("");
  return files;
}

// The names whose bytes differ or that only one side has.
std::string Differing(const Files& a, const Files& b) {
  std::string names;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) names += name + " ";
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names += name + "(only after) ";
  return names;
}

// This week's extended-structure record of a horse whose index is `index`.
std::string ExFile(const std::string& pedigree, const std::string& raceId, const std::string& umaban, float index) {
  Record r = NewExtendedStructureRecord();
  r.Set("RecordType", "SE");
  r.Set("RaceId", raceId);
  r.Set("FrameNo", "1");
  r.Set("Umaban", umaban);
  r.Set("PedigreeNo", pedigree);
  r.Set("Distance", "1600");
  r.Set("TrackCode", "10");
  r.Set("TenkoCode", "1");
  r.Set("TurfBabaCode", "1");
  r.Set("DirtBabaCode", "1");
  r.Set("BirthDate.Year", "2020");
  r.Set("SexCode", "1");
  r.Set("Futanjuryou", "570");
  for (int s = 0; s < kSpeedValueCount; ++s) SetSpeedValue(r, s, index + static_cast<float>(s) / 10.0f);
  return r.bytes();
}

struct Runner {
  std::string raceId, umaban, pedigree;
  float index;
};
const std::vector<Runner> kRunners = {{kRace1, "01", "2020100001", 60.5f}, {kRace1, "02", "2020100002", 62.25f},
                                      {kRace1, "03", "2020100003", 58.0f}, {kRace2, "01", "2020100004", 61.0f},
                                      {kRace2, "02", "2020100005", 59.5f}};

// The week before the results in a folder with every output folder of the
// program; each horse's index raised by `indexShift`.
void WriteWeek(const PredictionFolder& folder, float indexShift = 0.0f) {
  for (const char* f : {"TANSHO", "FUKUSHO", "TANFUKU", "TANFUKU2", "SHUTSUBAHYO", "TEKICHU", "miroz_tandel_wp",
                        "miroz_tandel_yosou", "miroz_tandel_pdf"})
    fs::create_directories(folder / f);
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace1).bytes(), RaceRecord('2', kRace2).bytes()});
  std::vector<std::string> runners;
  for (const Runner& r : kRunners) {
    runners.push_back(RunnerRecord(r.raceId, r.umaban, r.pedigree).bytes());
    folder.Write("UMAGOTOEXTHISWEEKN/" + r.pedigree + "EX.dat",
                 {ExFile(r.pedigree, r.raceId, r.umaban, r.index + indexShift)});
  }
  folder.Write("SETHISWEEKNNEW.dat", runners);
}

PredictionsRunResult RunStep6(PredictionsState& state) {
  testing::RecordingReporter reporter;
  return RunPredictions(state, reporter, StandardWriterSlots());
}
PredictionsRunResult RunStep6() {
  PredictionsState state;
  return RunStep6(state);
}

// The files of a clean run of the week in a fresh folder.
const Files& CleanRun() {
  static const Files files = [] {
    PredictionFolder folder;
    WriteWeek(folder);
    EXPECT_EQ(RunStep6().closing.Text(), "予想･結果終了");
    return FilesOf(folder.path());
  }();
  return files;
}

TEST(Step6SmallWeek, ACleanRunWritesEveryKindOfFileOfBothRaces) {
  const Files& clean = CleanRun();
  for (const std::string& name :
       {"RACE/" + kKey1 + ".dat", "KAIME/" + kKey1 + ".dat", "KAIME/" + kKey1 + "SANRENTANSORT.dat",
        std::string("SANRENPUKU/240526東京02.csv"), std::string("miroz_tandel_yosou/20240526_tokyo_r1.txt"),
        std::string("miroz_tandel_yosou/20240526_nakayama_r11.txt"), std::string("SOKUDO/HR20240526.csv"),
        std::string("TANSHO/240526東京01R.csv")})
    EXPECT_EQ(clean.count(name), 1u) << name;
  EXPECT_EQ(clean.at("RACE/" + kKey1 + ".dat").size(), 3u * 24022);
}

// However the write of race 1's file fails, the race is ranked from the
// bytes built for it: its value and sorted lists, the formation and ticket
// files, its page and its line of the day's external index are the clean
// run's. Only the race file is named (and is as it was before the run).
TEST(Step6SmallWeek, ARaceFileThatCannotBeWrittenCostsThatFileAlone) {
  const std::string raceFile = "RACE/" + kKey1 + ".dat";
  struct Case {
    const char* what;
    // Before the run: what stands in the folder.
    std::function<void(const PredictionFolder&)> before;
    enum { kNoLimit, kFullDisk, kFewDescriptors, kOneDescriptor } limit;
    const char* closingText;
    enum { kWritten, kNone, kAsBefore } raceFile;  // after the run
  };
  // Named with the system's reason: a folder in the way, or a file larger
  // than the disk (a limit on the file's size stands in for it) allows.
  const std::string inTheWay = "予想･結果終了（書けないファイル: " + raceFile + "（ディレクトリです））";
  const std::string full = "予想･結果終了（書けないファイル: " + raceFile + "（ファイルが大きすぎます））";
  const Case cases[] = {
      {"a folder in the race file's place",
       [&](const PredictionFolder& f) { fs::create_directories(f / raceFile / "x"); }, Case::kNoLimit, inTheWay.c_str(),
       Case::kNone},
      {"a full disk on a fresh folder", [](const PredictionFolder&) {}, Case::kFullDisk, full.c_str(), Case::kNone},
      // An earlier run of other indexes left its own race file: the race is
      // not ranked from it.
      {"a full disk over an earlier run's files",
       [](const PredictionFolder& f) {
         WriteWeek(f, 5.0f);
         RunStep6();
         WriteWeek(f);
       },
       Case::kFullDisk, full.c_str(), Case::kAsBefore},
      // The run keeps fewer of its gathered files open, and every file is
      // written.
      {"few file descriptors", [](const PredictionFolder&) {}, Case::kFewDescriptors, "予想･結果終了",
       Case::kWritten},
      // With one to spare, none of them stays open: every input is read.
      {"one file descriptor to spare", [](const PredictionFolder&) {}, Case::kOneDescriptor, "予想･結果終了",
       Case::kWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PredictionFolder folder;
    WriteWeek(folder);
    c.before(folder);
    const std::optional<std::string> earlier = ReadFileBytes(folder / raceFile);
    std::string closing;
    {
      std::optional<testing::FileSizeLimit> disk;
      std::optional<testing::DescriptorLimit> descriptors;
      // Every file of the week but the race file of three horses fits.
      if (c.limit == Case::kFullDisk) disk.emplace(3 * 24022 - 1);
      if (c.limit == Case::kFewDescriptors) descriptors.emplace(8);
      if (c.limit == Case::kOneDescriptor) descriptors.emplace(1);
      closing = RunStep6().closing.Text();
    }
    EXPECT_EQ(closing, c.closingText);
    Files expected = CleanRun();
    if (c.raceFile == Case::kNone) expected.erase(raceFile);
    if (c.raceFile == Case::kAsBefore) {
      ASSERT_TRUE(earlier);
      ASSERT_NE(*earlier, expected[raceFile]);
      expected[raceFile] = *earlier;
    }
    EXPECT_EQ(Differing(expected, FilesOf(folder.path())), "");
  }
}

// The week with its results: both races of kind "7", and the payout
// records of the races `payouts` in that order.
void WriteResults(const PredictionFolder& folder, const std::vector<std::string>& payouts) {
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('7', kRace1).bytes(), RaceRecord('7', kRace2).bytes()});
  std::vector<std::string> records;
  for (const std::string& id : payouts) records.push_back(testing::PayoutRecord(id));
  folder.Write("HRTHISWEEKN.dat", records);
}

// A payout record that stands in the file more than once lists and ranks
// its race once, at its first place: every file is the clean run's, and
// the closing text counts the records passed over. A payout file with
// repeats is damaged, and the run says so as for any record passed over.
TEST(Step6SmallWeek, ARepeatedPayoutRecordListsAndRanksItsRaceOnce) {
  struct Outcome {
    PredictionsRunResult result;
    Files files;
  };
  auto run = [](const std::vector<std::string>& payouts) {
    PredictionFolder folder;
    WriteWeek(folder);
    WriteResults(folder, payouts);
    Outcome o{RunStep6(), FilesOf(folder.path())};
    o.files.erase("HRTHISWEEKN.dat");
    return o;
  };
  const Outcome clean = run({kRace1, kRace2});
  ASSERT_EQ(clean.result.closing.Text(), "予想･結果終了");
  ASSERT_EQ(clean.files.count("TEKICHU/20240526050202kaiteki.txt"), 1u);
  struct Case {
    const char* what;
    std::vector<std::string> payouts;
    const char* repeats;
  };
  const Case cases[] = {
      {"the file three times over", {kRace1, kRace2, kRace1, kRace2, kRace1, kRace2},
       "202405260501 202405260611 202405260501 202405260611"},
      {"each record three times in a row", {kRace1, kRace1, kRace1, kRace2, kRace2, kRace2},
       "202405260501 202405260501 202405260611 202405260611"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run(c.payouts);
    EXPECT_EQ(o.result.closing.Text(),
              std::string("予想･結果終了（同じレースの払戻レコードが前にあるため飛ばした払戻レコード 4件: ") +
                  c.repeats + "）");
    EXPECT_TRUE(o.result.Failed());
    EXPECT_EQ(Differing(clean.files, o.files), "");
  }
}

// This week's record of a horse (as ExFile) after an earlier run of its,
// whose first last-3F weight is `weight`.
std::string ExFileWithEarlierRun(const Runner& r, float weight) {
  Record earlier(ExtendedStructureLayout(), ExFile(r.pedigree, "2024051205020201", r.umaban, r.index));
  SetWeight(earlier, WeightKind::Agari, 0, weight);
  return earlier.bytes() + ExFile(r.pedigree, r.raceId, r.umaban, r.index);
}

// A horse whose extended-structure file cannot be used keeps this week's
// entry alone and ranks last with index 0, as a horse without a file does:
// a file holding a value that is no number is damaged (under the sanitizer
// build no such value reaches a whole-number conversion), and a file that
// cannot be read is named with the reason.
TEST(Step6SmallWeek, AHorseWhoseFileCannotBeUsedRanksLastWithIndexZero) {
  const Runner& horse = kRunners[1];  // race 1, horse 2: the best index
  const std::string exFile = "UMAGOTOEXTHISWEEKN/" + horse.pedigree + "EX.dat";
  const std::string damaged =
      "予想･結果終了（拡張構造ファイルがないか壊れているため指数0で最下位にした出走馬 1頭: " + kKey1 + "/02）";
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto withSpeed = [&](int slot, float v) {
    Record r(ExtendedStructureLayout(), ExFile(horse.pedigree, horse.raceId, horse.umaban, horse.index));
    SetSpeedValue(r, slot, v);
    return r.bytes();
  };
  struct Case {
    const char* what;
    std::function<void(const PredictionFolder&)> spoil;
    std::string closingText;
  };
  const Case cases[] = {
      {"no file", [&](const PredictionFolder& f) { fs::remove(f / exFile); }, damaged},
      {"NaN as the index", [&](const PredictionFolder& f) { f.Write(exFile, {withSpeed(6, nan)}); }, damaged},
      {"an infinite predicted last 3F", [&](const PredictionFolder& f) { f.Write(exFile, {withSpeed(3, -inf)}); },
       damaged},
      {"NaN in a weight of an earlier run",
       [&](const PredictionFolder& f) { f.Write(exFile, {ExFileWithEarlierRun(horse, nan)}); }, damaged},
      // Finite values beyond what the whole numbers made of them hold.
      {"1e20 as the index", [&](const PredictionFolder& f) { f.Write(exFile, {withSpeed(6, 1e20f)}); }, damaged},
      {"-1e20 as the index", [&](const PredictionFolder& f) { f.Write(exFile, {withSpeed(6, -1e20f)}); }, damaged},
      {"1e20 in a weight of an earlier run",
       [&](const PredictionFolder& f) { f.Write(exFile, {ExFileWithEarlierRun(horse, 1e20f)}); }, damaged},
      // Records that are not the horse's: zero bytes of the file's own
      // length (as a power cut can leave it), another horse's file in its
      // place, one run of another horse's among its own.
      {"zero bytes", [&](const PredictionFolder& f) { f.Write(exFile, {std::string(2 * kExtendedStructureLength, '\0')}); },
       damaged},
      {"another horse's file",
       [&](const PredictionFolder& f) {
         const Runner& other = kRunners[0];
         f.Write(exFile, {ExFile(other.pedigree, other.raceId, other.umaban, 70.0f)});
       },
       damaged},
      {"an earlier run of another horse",
       [&](const PredictionFolder& f) {
         f.Write(exFile, {ExFile(kRunners[0].pedigree, "2024051205020201", horse.umaban, horse.index),
                          ExFile(horse.pedigree, horse.raceId, horse.umaban, horse.index)});
       },
       damaged},
      // Amid the horse's own records: one of another kind, one of zero
      // bytes, one of another horse.
      {"a record of another kind amid its own",
       [&](const PredictionFolder& f) {
         Record other(ExtendedStructureLayout(), ExFile(horse.pedigree, "2024051905020201", horse.umaban, horse.index));
         other.Set("RecordType", "RA");
         f.Write(exFile, {ExFile(horse.pedigree, "2024051205020201", horse.umaban, horse.index), other.bytes(),
                          ExFile(horse.pedigree, horse.raceId, horse.umaban, horse.index)});
       },
       damaged},
      {"a record of zero bytes amid its own",
       [&](const PredictionFolder& f) {
         f.Write(exFile, {ExFile(horse.pedigree, "2024051205020201", horse.umaban, horse.index),
                          std::string(kExtendedStructureLength, '\0'),
                          ExFile(horse.pedigree, horse.raceId, horse.umaban, horse.index)});
       },
       damaged},
      {"a record of another horse amid its own",
       [&](const PredictionFolder& f) {
         f.Write(exFile, {ExFile(horse.pedigree, "2024051205020201", horse.umaban, horse.index),
                          ExFile(kRunners[0].pedigree, "2024051905020201", horse.umaban, horse.index),
                          ExFile(horse.pedigree, horse.raceId, horse.umaban, horse.index)});
       },
       damaged},
      {"a folder in the file's place",
       [&](const PredictionFolder& f) {
         fs::remove(f / exFile);
         fs::create_directories(f / exFile);
       },
       "予想･結果終了（読めないファイル 1件: UMAGOTOEXTHISWEEKN/" + horse.pedigree + "EX.dat（フォルダです））"},
  };
  Files expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PredictionFolder folder;
    WriteWeek(folder);
    c.spoil(folder);
    const PredictionsRunResult r = RunStep6();
    EXPECT_EQ(r.closing.Text(), c.closingText);
    Files files = FilesOf(folder.path());
    files.erase(exFile);
    // Horse 2, the best of its race with its file, ranks last.
    EXPECT_NE(files["KAIME/" + kKey1 + "SORT.dat"].find("\r\n2,\"1\",\" 2\",\" 3\","), std::string::npos);
    for (const auto& [name, bytes] : files) EXPECT_EQ(bytes.find("9223372036854775808"), std::string::npos) << name;
    if (expected.empty()) expected = files;  // the case without a file
    EXPECT_EQ(Differing(expected, files), "");
  }
}

// An input that cannot be read for want of file descriptors stops the run
// before it writes: an earlier run's files stay byte for byte, the closing
// text names each input with the reason, and the run has failed.
TEST(Step6SmallWeek, InputsThatCannotBeOpenedForWantOfDescriptorsChangeNoFile) {
  PredictionFolder folder;
  WriteWeek(folder, 5.0f);
  ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
  WriteWeek(folder);
  const Files before = FilesOf(folder.path());
  std::optional<PredictionsRunResult> r;
  {
    const testing::DescriptorLimit none(0);
    r = RunStep6();
  }
  // The payout file, not there before the results, is told absent without
  // a descriptor, and is not named.
  const std::string reason = "（ファイルを開きすぎです）";
  // Every input of the run's table that is there; the writers' settings,
  // not there, are not named either.
  EXPECT_EQ(r->closing.Text(), "予想･結果終了（読めないファイル 3件: RATHISWEEKNNEW.dat" + reason + " SETHISWEEKNNEW.dat" +
                                reason + " JRACODE/CodeTable.csv" + reason + "）（ファイルは何も書いていません）");
  EXPECT_TRUE(r->Failed());
  EXPECT_EQ(Differing(before, FilesOf(folder.path())), "");
}

// An extended-structure file that is there but that the system cannot
// read (no descriptor left in the process or the system, refused) may be
// whole: its horse is not ranked last for it. The run stops at that race,
// named with the reason: no file of that race or a later one is written,
// and the files gathered over the races (value files, day files) stay as
// they were; the files of the races before it are written. The run has
// failed.
TEST(Step6SmallWeek, AnExtendedStructureFileTheSystemCannotReadStopsTheRunAtItsRace) {
  const Runner& horse = kRunners[3];  // race 2, horse 1
  const std::string exName = horse.pedigree + "EX.dat";
  // Files of race 2, and files gathered over both races.
  const std::vector<std::string> race2 = {"RACE/" + kKey2 + ".dat", "KAIME/" + kKey2 + "SORT.dat",
                                          "miroz_tandel_yosou/20240526_nakayama_r11.txt",
                                          std::string("TANSHO/240526中山11R.csv")};
  const std::vector<std::string> gathered = {"KAIME/" + kKey1 + ".dat", "SOKUDO/HR20240526.csv"};
  // Files of race 1 alone.
  const std::vector<std::string> race1 = {"RACE/" + kKey1 + ".dat", "KAIME/" + kKey1 + "SORT.dat",
                                          "miroz_tandel_yosou/20240526_tokyo_r1.txt",
                                          std::string("TANSHO/240526東京01R.csv")};
  const struct {
    const char* what;
    int error;
    const char* reason;
  } cases[] = {
      {"no descriptor left in the process", EMFILE, "（ファイルを開きすぎです）"},
      {"no descriptor left in the system", ENFILE, "（システム中のファイルを開きすぎです）"},
      {"refused", EACCES, "（許可がありません）"},
  };
  for (const auto& c : cases) {
    for (const bool earlierRun : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (earlierRun ? ", over an earlier run" : ", in a fresh folder"));
      PredictionFolder folder;
      if (earlierRun) {
        WriteWeek(folder, 5.0f);
        ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
      }
      WriteWeek(folder);
      const Files before = FilesOf(folder.path());
      std::optional<PredictionsRunResult> r;
      PredictionsState state;
      {
        const testing::OpenError planted(c.error, exName);
        r = RunStep6(state);
      }
      EXPECT_EQ(r->closing.Text(), "予想･結果終了（読めないファイル 1件: UMAGOTOEXTHISWEEKN/" + exName + c.reason +
                                       "）（読めないファイルのため予想を止めたレース: " + kKey2 + "）");
      EXPECT_TRUE(r->Failed());
      const Files after = FilesOf(folder.path());
      const Files& clean = CleanRun();
      // Every file is whole: the clean run's or the one before.
      for (const auto& [name, bytes] : after)
        EXPECT_TRUE((clean.count(name) && bytes == clean.at(name)) || (before.count(name) && bytes == before.at(name)))
            << name;
      for (const std::string& name : race1) {
        ASSERT_EQ(after.count(name), 1u) << name;
        EXPECT_EQ(after.at(name), clean.at(name)) << name;
      }
      // As before the run: there with the same bytes, or not there.
      for (const std::vector<std::string>* names : {&race2, &gathered})
        for (const std::string& name : *names) {
          ASSERT_EQ(clean.count(name), 1u) << name;
          EXPECT_EQ(after.count(name), before.count(name)) << name;
          if (before.count(name)) {
            EXPECT_EQ(after.at(name), before.at(name)) << name;
          }
        }
      for (const auto& [name, bytes] : after) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
      // The web summary counts race 1's page, and no day file: those were
      // gathered over the races and stay as they were.
      EXPECT_EQ(state.webFiles.racePagesWritten, 1);
      EXPECT_TRUE(state.webFiles.blockFiles.empty());
      EXPECT_TRUE(state.webFiles.printPages.empty());
    }
  }
}

// One run opens each of its inputs once: the race and runner lists, the
// payouts, the code table, the writers' WEBSITE.ini, the scratch
// processing's working copy and each horse's extended-structure file. The
// week has its results, so every one of them is read.
TEST(Step6SmallWeek, ARunOpensEachInputOnce) {
  PredictionFolder folder;
  WriteWeek(folder);
  WriteResults(folder, {kRace1, kRace2});
  const std::optional<std::string> races = ReadFileBytes(folder / "RATHISWEEKNNEW.dat");
  ASSERT_TRUE(races);
  ASSERT_TRUE(WriteFileBytes(folder / "RATHISWEEKNNEWd.dat", *races));
  ASSERT_TRUE(WriteFileBytes(folder / "WEBSITE.ini", "site_address=https://keiba.example.org\r\n"));
  const testing::OpenCounter opens;
  ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
  std::vector<std::string> inputs = {"RATHISWEEKNNEW.dat", "SETHISWEEKNNEW.dat", "HRTHISWEEKN.dat",
                                     "JRACODE/CodeTable.csv", "WEBSITE.ini", "RATHISWEEKNNEWd.dat"};
  for (const Runner& r : kRunners) inputs.push_back("UMAGOTOEXTHISWEEKN/" + r.pedigree + "EX.dat");
  for (const std::string& input : inputs) EXPECT_EQ(opens.Count(folder / input), 1) << input;
}

// The working copy of the race list (an input the run may do without)
// whose open fails: refused, it is named and the run goes on, never taking
// it for a missing one; for want of descriptors, the process's or the whole
// system's, the run stops before it writes (the later inputs would fail
// alike), and an earlier run's files stay byte for byte.
TEST(Step6SmallWeek, AnInputWhoseOpenFailsIsNamedAndAWantOfDescriptorsStopsTheRun) {
  const std::string copy = "RATHISWEEKNNEWd.dat";
  const struct {
    const char* what;
    int error;
    std::string closing;
    bool written;  // else every file as before
  } cases[] = {
      {"refused", EACCES, "予想･結果終了（読めないファイル 1件: RATHISWEEKNNEWd.dat（許可がありません））", true},
      {"no descriptor left in the process", EMFILE,
       "予想･結果終了（読めないファイル 1件: RATHISWEEKNNEWd.dat（ファイルを開きすぎです））（ファイルは何も書いていません）",
       false},
      {"no descriptor left in the system", ENFILE,
       "予想･結果終了（読めないファイル 1件: RATHISWEEKNNEWd.dat（システム中のファイルを開きすぎです））"
       "（ファイルは何も書いていません）",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PredictionFolder folder;
    WriteWeek(folder, 5.0f);
    ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
    WriteWeek(folder);
    // The copy the scratch processing leaves when no race was cancelled.
    const std::optional<std::string> races = ReadFileBytes(folder / "RATHISWEEKNNEW.dat");
    ASSERT_TRUE(races);
    ASSERT_TRUE(WriteFileBytes(folder / copy, *races));
    const Files before = FilesOf(folder.path());
    std::optional<PredictionsRunResult> r;
    {
      const testing::OpenError planted(c.error, copy);
      r = RunStep6();
    }
    EXPECT_EQ(r->closing.Text(), c.closing);
    EXPECT_TRUE(r->Failed());
    Files expected = before;
    if (c.written) {
      expected = CleanRun();
      expected[copy] = *races;
    }
    EXPECT_EQ(Differing(expected, FilesOf(folder.path())), "");
  }
}

// The scratch processing of race day: race 2 is cancelled. Its record of
// kind "9" stands in the working copy of the race list, and the race list
// and runner list no longer hold it.
void CancelRace2(const PredictionFolder& folder) {
  folder.Write("RATHISWEEKNNEWd.dat", {RaceRecord('2', kRace1).bytes(), RaceRecord('9', kRace2).bytes()});
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace1).bytes()});
  std::vector<std::string> runners;
  for (const Runner& r : kRunners)
    if (r.raceId == kRace1) runners.push_back(RunnerRecord(r.raceId, r.umaban, r.pedigree).bytes());
  folder.Write("SETHISWEEKNNEW.dat", runners);
}

// Race 2's own files of the clean run.
std::vector<std::string> Race2Files() {
  return {"RACE/" + kKey2 + ".dat",           "KAIME/" + kKey2 + ".dat",
          "KAIME/" + kKey2 + "SORT.dat",      "KAIME/" + kKey2 + "LUPSORT.dat",
          "KAIME/" + kKey2 + "UMARENSORT.dat", "KAIME/" + kKey2 + "UMATANSORT.dat",
          "KAIME/" + kKey2 + "SANRENSORT.dat", "KAIME/" + kKey2 + "SANRENTANSORT.dat",
          "UMAREN/240526中山11R.csv",          "WIDE/240526中山11R.csv",
          "UMATAN/240526中山11R.csv",          "SANRENTAN/240526中山11R.csv",
          "TANSHO/240526中山11R.csv",          "miroz_tandel_yosou/20240526_nakayama_r11.txt"};
}

// A race cancelled after an earlier run loses the files that run made for it
// alone, so that no page or ticket of it is published; its day's files and
// the files of a race cancelled in an earlier week stay.
TEST(Step6SmallWeek, ARaceCancelledAfterAnEarlierRunLosesItsOwnFiles) {
  PredictionFolder folder;
  WriteWeek(folder);
  ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
  const Files first = FilesOf(folder.path());
  for (const std::string& name : Race2Files()) ASSERT_EQ(first.count(name), 1u) << name;
  // A race of last week, cancelled then, whose files that week's run made.
  const std::string lastWeeks = "2024051905020205";
  for (const char* name : {"RACE/202405190505.dat", "TANSHO/240519東京05R.csv", "KAIME/202405190505SORT.dat"})
    ASSERT_TRUE(WriteFileBytes(folder / name, "last week"));

  CancelRace2(folder);
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('9', lastWeeks).bytes(), RaceRecord('2', kRace1).bytes()});
  EXPECT_EQ(RunStep6().closing.Text(), "予想･結果終了");

  Files expected = first;
  for (const std::string& name : Race2Files()) expected.erase(name);
  Files after = FilesOf(folder.path());
  for (const char* name : {"RACE/202405190505.dat", "TANSHO/240519東京05R.csv", "KAIME/202405190505SORT.dat"})
    EXPECT_EQ(after.erase(name), 1u) << name;
  // The inputs, and the files of the whole week the run rebuilds: they
  // hold race 1 alone.
  EXPECT_EQ(after.at("RACETHISWEEKN.dat"), "\"" + kKey1 + "\"\r\n");
  EXPECT_EQ(after.at("SOKUDO/RACEID.txt"), kRace1 + "\r\n");
  EXPECT_EQ(after.at("SOKUDO/HR20240526.csv").find(kRace2), std::string::npos);
  for (const char* name : {"RATHISWEEKNNEW.dat", "RATHISWEEKNNEWd.dat", "SETHISWEEKNNEW.dat", "RACETHISWEEKN.dat",
                           "RACETHISWEEKNSYOSAI.dat", "SOKUDO/RACEID.txt", "SOKUDO/HR20240526.csv"}) {
    expected.erase(name);
    after.erase(name);
  }
  // Race 1 and the day files of both days are as the first run left them
  // (race 2's day is not run again).
  EXPECT_EQ(Differing(expected, after), "");
}

// A file of the cancelled race that cannot be removed is named.
TEST(Step6SmallWeek, AFileOfACancelledRaceThatCannotBeRemovedIsNamed) {
  PredictionFolder folder;
  WriteWeek(folder);
  ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
  CancelRace2(folder);
  // The ticket stands in a folder the run may not change.
  const fs::path umaren = folder / "UMAREN";
  fs::permissions(umaren, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::string closing = RunStep6().closing.Text();
  const bool refused = fs::exists(umaren / "240526中山11R.csv");
  fs::permissions(umaren, fs::perms::owner_write, fs::perm_options::add);
  if (!refused) GTEST_SKIP() << "the folder's permissions do not hold for this user";
  // The same folder refuses race 1's new ticket: both are named.
  EXPECT_EQ(closing,
            "予想･結果終了（書けないファイル: UMAREN/240526東京01R.csv（許可がありません））"
            "（消せなかった中止レースのファイル: UMAREN/240526中山11R.csv）");
  EXPECT_FALSE(fs::exists(folder / "TANSHO/240526中山11R.csv"));
}

// On the command line the run that stops ends with 1 and says why.
TEST(Step6SmallWeek, AStoppedRunEndsTheProgramWithOne) {
  PredictionFolder folder;
  WriteWeek(folder);
  folder.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes().substr(0, 300)});
  const testing::ProgramOutcome o = testing::RunBuiltProgram(
      "konshu", "run --folder " + testing::ShellQuoted(folder.path().string()) + " --steps 6", folder.path());
  EXPECT_EQ(o.exitCode, 1) << o.err;
  EXPECT_NE(std::find(o.out.begin(), o.out.end(),
                      "Text5: 予想･結果終了（長さがレコードの倍数でない週ファイル: SETHISWEEKNNEW.dat）"
                      "（ファイルは何も書いていません）"),
            o.out.end());
  EXPECT_FALSE(fs::exists(folder / "RACETHISWEEKN.dat"));
  EXPECT_TRUE(fs::is_empty(folder / "RACE"));
}


// Every input the whole run is built from is read whole before the run
// writes: the code table, the race and runner lists and the payout file
// (and WEBSITE.ini when it is there). One that is missing (where it must
// be there), a folder, cut mid-record or mid-line, or whose records end in
// LF alone is named with why, and an earlier run's files stay byte for byte.
TEST(Step6SmallWeek, AnInputOfTheWholeRunThatCannotBeReadWholeChangesNoFile) {
  struct Case {
    const char* what;
    std::function<void(const PredictionFolder&)> spoil;
    std::string note;
  };
  auto folderIn = [](const char* name) {
    return [name](const PredictionFolder& f) {
      fs::remove(f / name);
      fs::create_directories(f / name / "x");
    };
  };
  auto cutBy = [](const char* name, size_t bytes) {
    return [name, bytes](const PredictionFolder& f) {
      const std::string b = f.Read(name);
      ASSERT_TRUE(WriteFileBytes(f / name, b.substr(0, b.size() - bytes)));
    };
  };
  // Records whose CR LF became LF: the file keeps its length.
  auto lfEnds = [](const char* name) {
    return [name](const PredictionFolder& f) {
      std::string b = f.Read(name);
      for (size_t at = b.find("\r\n"); at != std::string::npos; at = b.find("\r\n", at)) b.replace(at, 2, " \n");
      ASSERT_TRUE(WriteFileBytes(f / name, b));
    };
  };
  // A record put in after the file's first: another kind's record cut or
  // filled to the file's length (its own CR LF at the end), or zero bytes.
  auto recordInTheMiddle = [](const char* name, std::string record) {
    return [name, record](const PredictionFolder& f) {
      std::string b = f.Read(name);
      ASSERT_GT(b.size(), record.size());
      b.insert(record.size(), record);
      ASSERT_TRUE(WriteFileBytes(f / name, b));
    };
  };
  auto asRecordOf = [](std::string record, size_t length) {
    record.resize(length - 2, ' ');
    return record + "\r\n";
  };
  const size_t raceLength = RaceRecord('2', kRace1).bytes().size();
  const size_t runnerLength = RunnerRecord(kRace1, "01", "2020100001").bytes().size();
  const size_t payoutLength = testing::PayoutRecord(kRace1).size();
  // A line of NUL bytes after the text's first line.
  auto nulLine = [](const char* name) {
    return [name](const PredictionFolder& f) {
      std::string b = f.Read(name);
      b.insert(b.find('\n') + 1, std::string(8, '\0') + "\r\n");
      ASSERT_TRUE(WriteFileBytes(f / name, b));
    };
  };
  auto withPayouts = [](std::function<void(const PredictionFolder&)> spoil) {
    return [spoil](const PredictionFolder& f) {
      f.Write("HRTHISWEEKN.dat", {testing::PayoutRecord(kRace1), testing::PayoutRecord(kRace2)});
      spoil(f);
    };
  };
  const std::string unread = "予想･結果終了（読めないファイル 1件: ";
  const std::string otherKind = "（種別の違うレコードがあります））";
  const Case cases[] = {
      {"no code table", [](const PredictionFolder& f) { fs::remove(f / "JRACODE/CodeTable.csv"); },
       unread + "JRACODE/CodeTable.csv（ファイルがありません））"},
      {"code table a folder", folderIn("JRACODE/CodeTable.csv"), unread + "JRACODE/CodeTable.csv（フォルダです））"},
      {"code table cut mid-line", cutBy("JRACODE/CodeTable.csv", 5),
       unread + "JRACODE/CodeTable.csv（最後の行に行末がありません））"},
      {"race list a folder", folderIn("RATHISWEEKNNEW.dat"), unread + "RATHISWEEKNNEW.dat（フォルダです））"},
      {"race list with LF ends", lfEnds("RATHISWEEKNNEW.dat"),
       unread + "RATHISWEEKNNEW.dat（レコードの終わりがCR LFではありません））"},
      {"runner list a folder", folderIn("SETHISWEEKNNEW.dat"), unread + "SETHISWEEKNNEW.dat（フォルダです））"},
      {"payouts cut mid-record",
       [](const PredictionFolder& f) {
         f.Write("HRTHISWEEKN.dat", {testing::PayoutRecord(kRace1), testing::PayoutRecord(kRace2).substr(0, 300)});
       },
       "予想･結果終了（長さがレコードの倍数でない週ファイル: HRTHISWEEKN.dat）"},
      {"payouts a folder", folderIn("HRTHISWEEKN.dat"), unread + "HRTHISWEEKN.dat（フォルダです））"},
      {"WEBSITE.ini a folder", folderIn("WEBSITE.ini"), unread + "WEBSITE.ini（フォルダです））"},
      // A line of NUL bytes in a text; a record of another kind, or of zero
      // bytes, amid a week list's records (a list holds many races, so no
      // record there is another's).
      {"code table with a line of NUL bytes", nulLine("JRACODE/CodeTable.csv"),
       unread + "JRACODE/CodeTable.csv（NULバイトがあります））"},
      {"WEBSITE.ini with a line of NUL bytes",
       [&](const PredictionFolder& f) {
         ASSERT_TRUE(WriteFileBytes(f / "WEBSITE.ini", "site_address=https://keiba.example.org\r\nnotice_class=c\r\n"));
         nulLine("WEBSITE.ini")(f);
       },
       unread + "WEBSITE.ini（NULバイトがあります））"},
      {"race list with a runner record amid its own",
       recordInTheMiddle("RATHISWEEKNNEW.dat", asRecordOf(RunnerRecord(kRace1, "01", "2020100001").bytes(), raceLength)),
       unread + "RATHISWEEKNNEW.dat" + otherKind},
      {"race list with a record of zero bytes amid its own",
       recordInTheMiddle("RATHISWEEKNNEW.dat", std::string(raceLength, '\0')), unread + "RATHISWEEKNNEW.dat" + otherKind},
      {"runner list with a race record amid its own",
       recordInTheMiddle("SETHISWEEKNNEW.dat", asRecordOf(RaceRecord('2', kRace1).bytes(), runnerLength)),
       unread + "SETHISWEEKNNEW.dat" + otherKind},
      {"runner list with a record of zero bytes amid its own",
       recordInTheMiddle("SETHISWEEKNNEW.dat", std::string(runnerLength, '\0')), unread + "SETHISWEEKNNEW.dat" + otherKind},
      {"payouts with a race record amid their own",
       withPayouts(recordInTheMiddle("HRTHISWEEKN.dat", asRecordOf(RaceRecord('2', kRace1).bytes(), payoutLength))),
       unread + "HRTHISWEEKN.dat" + otherKind},
      {"payouts with a record of zero bytes amid their own",
       withPayouts(recordInTheMiddle("HRTHISWEEKN.dat", std::string(payoutLength, '\0'))),
       unread + "HRTHISWEEKN.dat" + otherKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PredictionFolder folder;
    WriteWeek(folder, 5.0f);
    ASSERT_EQ(RunStep6().closing.Text(), "予想･結果終了");
    WriteWeek(folder);
    c.spoil(folder);
    const Files before = FilesOf(folder.path());
    const PredictionsRunResult r = RunStep6();
    EXPECT_EQ(r.closing.Text(), c.note + "（ファイルは何も書いていません）");
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(Differing(before, FilesOf(folder.path())), "");
  }
}

// An optional input that is absent changes nothing; one that is there but
// cannot be read whole is named and the run goes on: WEBSITE.ini absent
// gives the clean run's files, the scratch processing's working copy of the
// race list as a folder gives them too, with the note.
TEST(Step6SmallWeek, AnOptionalInputIsNamedOnlyWhenItIsThereAndCannotBeRead) {
  {
    PredictionFolder folder;
    WriteWeek(folder);
    fs::create_directories(folder / "RATHISWEEKNNEWd.dat" / "x");
    const PredictionsRunResult r = RunStep6();
    EXPECT_EQ(r.closing.Text(), "予想･結果終了（読めないファイル 1件: RATHISWEEKNNEWd.dat（フォルダです））");
    EXPECT_TRUE(r.Failed());
    Files files = FilesOf(folder.path());
    files.erase("RATHISWEEKNNEWd.dat/x");
    EXPECT_EQ(Differing(CleanRun(), files), "");
  }
  // No cancellation is taken from a copy that is cut, whose records end in
  // LF, or that holds a record of another kind or of zero bytes (the
  // cancelling record itself whole): race 2 keeps its files.
  const std::string cancelling = RaceRecord('9', kRace2).bytes();
  std::string runner = RunnerRecord(kRace1, "01", "2020100001").bytes();
  runner.resize(cancelling.size() - 2, ' ');
  const struct {
    std::string copy;
    const char* note;
  } spoiled[] = {
      {cancelling.substr(0, 100), "長さがレコードの倍数ではありません"},
      {RaceRecord('2', kRace1).bytes().substr(0, cancelling.size() - 2) + " \n" + cancelling,
       "レコードの終わりがCR LFではありません"},
      {RaceRecord('2', kRace1).bytes() + runner + "\r\n" + cancelling, "種別の違うレコードがあります"},
      {RaceRecord('2', kRace1).bytes() + std::string(cancelling.size(), '\0') + cancelling,
       "種別の違うレコードがあります"},
  };
  for (const auto& c : spoiled) {
    SCOPED_TRACE(c.note);
    PredictionFolder folder;
    WriteWeek(folder);
    ASSERT_TRUE(WriteFileBytes(folder / "RATHISWEEKNNEWd.dat", c.copy));
    const PredictionsRunResult r = RunStep6();
    EXPECT_EQ(r.closing.Text(), std::string("予想･結果終了（読めないファイル 1件: RATHISWEEKNNEWd.dat（") + c.note + "））");
    Files files = FilesOf(folder.path());
    files.erase("RATHISWEEKNNEWd.dat");
    EXPECT_EQ(Differing(CleanRun(), files), "");
  }
}

}  // namespace
}  // namespace konshu
