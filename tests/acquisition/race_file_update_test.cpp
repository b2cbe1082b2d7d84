#include "acquisition/race_file_update.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/io_faults.h"
#include "support/record_builder.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::TempDir;

// Run 0 of the race file's record sits where the real-time results expect
// it: horse number at 1106, arrival 2962 (2), popularity 3482 (2), win odds
// 3612 (4), run time 3222 (4), last 3F 3872 (3), in records of 24022 bytes.
TEST(RaceFileUpdate, RunZeroFieldsComeFromTheHorseRaceRecordLayout) {
  const RunZeroFields f = RaceFileRunZeroFields();
  EXPECT_EQ(f.recordLength, 24022);
  const struct {
    const char* name;
    Field field, expected;
  } cases[] = {
      {"umaban", f.umaban, {1106, 2}},          {"arrival order", f.arrivalOrder, {2962, 2}},
      {"popularity", f.tanshoNinki, {3482, 2}}, {"win odds", f.tanshoOdds, {3612, 4}},
      {"run time", f.sohaTime, {3222, 4}},      {"last 3F", f.last3F, {3872, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.field.pos, c.expected.pos) << c.name;
    EXPECT_EQ(c.field.width, c.expected.width) << c.name;
  }
}

constexpr const char* kRace = "2026121206050303";  // race key 202612120603

// A record as the prediction run leaves it, reduced to what the updates
// look at: run 0's race id and horse number, and the record's line end;
// zero bytes elsewhere.
std::string HorseRecord(const std::string& umaban, const std::string& raceId = kRace) {
  std::string r(24022, '\0');
  r.replace(0, 16, raceId);
  r.replace(1105, 2, umaban);
  r.replace(24020, 2, "\r\n");
  return r;
}

// A record as the prediction run writes it for a runner without past runs
// (its extended-structure file missing or damaged): run 0's frame (1041),
// horse number (1106) and pedigree number (1236) and the line end, no race
// id.
std::string RunnerWithoutRuns(const std::string& umaban, const std::string& pedigree = "2022105678") {
  std::string r(24022, '\0');
  r.replace(1040, 1, "3");
  r.replace(1105, 2, umaban);
  r.replace(1235, 10, pedigree);
  r.replace(24020, 2, "\r\n");
  EXPECT_EQ(r.size(), 24022u);
  return r;
}

std::string Runner(int umaban, const char* arrival, const char* ninki, const char* odds, const char* time,
                   const char* last3f, const std::string& raceId = kRace) {
  return RecordBuilder::Of("SE", '7')
      .Raw("RaceId", raceId)
      .Digits("Umaban", umaban)
      .Raw("ArrivalOrder", arrival)
      .Raw("TanshoNinki", ninki)
      .Raw("TanshoOdds", odds)
      .Raw("SohaTime", time)
      .Raw("Last3F", last3f)
      .bytes();
}

TEST(RaceFileUpdate, RunZeroTakesTheRunnerThenTheWinOddsOfItsOwnRecordOnly) {
  TempDir dir;
  AppFolder::Set(dir.path());
  std::filesystem::create_directories(dir / "RACE");
  // Horse 1 and 3 written, horse 2 a gap, record 4 holds another horse.
  const std::string file = HorseRecord("01") + std::string(24022, '\0') + HorseRecord("03") + HorseRecord("05");
  ASSERT_TRUE(WriteFileBytes(dir / "RACE" / "202612120603.dat", file));
  const std::string runners =
      Runner(1, "02", "03", "0125", "1342", "345") + Runner(2, "01", "01", "0021", "1339", "340") +
      Runner(4, "03", "02", "0040", "1345", "350") +
      RecordBuilder::Of("SE", '7').Raw("RaceId", "2026121206050304").Digits("Umaban", 1).bytes();
  RecordBuilder o1 = RecordBuilder::Of("O1", '4');
  o1.Raw("RaceId", kRace);
  o1.Raw("TanshoOdds[0].Umaban", "01").Raw("TanshoOdds[0].Odds", "0098").Raw("TanshoOdds[0].Ninki", "02");
  o1.Raw("TanshoOdds[1].Umaban", "00").Raw("TanshoOdds[1].Odds", "0050").Raw("TanshoOdds[1].Ninki", "01");
  o1.Raw("TanshoOdds[2].Umaban", "03").Raw("TanshoOdds[2].Odds", "0210").Raw("TanshoOdds[2].Ninki", "05");

  // The runner records and win odds as the job built them: no real-time
  // file is read.
  const RaceFileUpdateResult r = UpdateRaceFilesFromRealTime(RaceFileRunZeroFields(), runners, o1.bytes());
  EXPECT_EQ(r.runnerUpdates, 1);
  EXPECT_EQ(r.oddsUpdates, 2);
  EXPECT_EQ(r.unmatched, 2);        // the gap record and the other horse's
  EXPECT_EQ(r.missingRaceFiles, 1);  // race 0304 has no race file
  EXPECT_FALSE(std::filesystem::exists(dir / "RACE" / "202612120604.dat"));
  EXPECT_TRUE(r.failedFiles.empty());

  const std::string after = ReadFileBytes(dir / "RACE" / "202612120603.dat").value();
  ASSERT_EQ(after.size(), file.size());
  const std::string horse1 = after.substr(0, 24022);
  EXPECT_EQ(horse1.substr(2961, 2), "02");    // arrival order
  EXPECT_EQ(horse1.substr(3221, 4), "1342");  // run time
  EXPECT_EQ(horse1.substr(3871, 3), "345");   // last 3F
  EXPECT_EQ(horse1.substr(3481, 2), "02");    // popularity: the win odds' 2 over the runner's 3
  EXPECT_EQ(horse1.substr(3611, 4), "0098");  // win odds
  // Nothing else of the record changed: zero bytes stay zero.
  std::string expected = HorseRecord("01");
  expected.replace(2961, 2, "02");
  expected.replace(3221, 4, "1342");
  expected.replace(3871, 3, "345");
  expected.replace(3481, 2, "02");
  expected.replace(3611, 4, "0098");
  EXPECT_EQ(horse1, expected);
  EXPECT_EQ(after.substr(24022, 24022), std::string(24022, '\0'));
  std::string horse3 = HorseRecord("03");
  horse3.replace(3481, 2, "05");
  horse3.replace(3611, 4, "0210");
  EXPECT_EQ(after.substr(2 * 24022, 24022), horse3);
  EXPECT_EQ(after.substr(3 * 24022), HorseRecord("05"));
  EXPECT_TRUE(r.unreadFiles.empty());
}

// Races 1 and 2 of one day (keys 202612130601 and 202612130602), the
// first with horses 1 to 3, the second with horse 1; record 2 of race 1's
// file is put in another's place. A record of another race, of no kind
// (zero bytes where it starts, but not zero bytes only), not ended in CR
// LF, or a file cut: race 1's file is named with the reason and left byte
// for byte, race 2 takes its results all the same. A gap (zero bytes only,
// a horse number the prediction run never wrote) is the race's: the other
// horses of race 1 take theirs. So is a runner the prediction run wrote
// without past runs, which takes its results too; one without the line
// end, with a horse number of another place or without digits in its
// numbers is not.
TEST(RaceFileUpdate, ARaceFileWithARecordNotItsRacesIsNamedAndLeftAsItWasWhileTheOthersGoOn) {
  const std::string first = "2026121306050601", second = "2026121306050602";
  std::string firstPageLost = HorseRecord("02", first);
  firstPageLost.replace(0, 4096, 4096, '\0');
  std::string zerosEnded(24022, '\0');
  zerosEnded.replace(24020, 2, "\r\n");
  std::string notEnded = HorseRecord("02", first);
  notEnded.replace(24020, 2, "  ");
  // A runner record where the horse's record stands: the layout has no
  // kind bytes, and its first bytes are not this race's id.
  std::string runnerInItsPlace = Runner(2, "01", "01", "0021", "1339", "340");
  runnerInItsPlace.resize(24020, '\0');
  runnerInItsPlace += "\r\n";
  std::string withoutRunsNotEnded = RunnerWithoutRuns("02");
  withoutRunsNotEnded.replace(24020, 2, "  ");
  const struct {
    const char* what;
    std::string second;  // record 2 of race 1's file
    int cut;             // bytes cut off the file's end
    const char* reason;  // empty: the file is read whole
  } cases[] = {
      {"a runner without past runs", RunnerWithoutRuns("02"), 0, ""},
      {"a runner without past runs of place 3", RunnerWithoutRuns("03"), 0, "持ち主の違うレコードがあります"},
      {"a runner without past runs not ended in CR LF", withoutRunsNotEnded, 0,
       "レコードの終わりがCR LFではありません"},
      {"a runner without past runs, its pedigree number not digits",
       RunnerWithoutRuns("02", "20221056" + std::string(2, '\0')), 0, "種別の違うレコードがあります"},
      {"race 2's horse 2", HorseRecord("02", second), 0, "持ち主の違うレコードがあります"},
      {"race 1 of the day before", HorseRecord("02", "2026121206050301"), 0, "持ち主の違うレコードがあります"},
      {"a runner record", runnerInItsPlace, 0, "持ち主の違うレコードがあります"},
      {"its first page zero bytes", firstPageLost, 0, "種別の違うレコードがあります"},
      {"zero bytes ended by CR LF", zerosEnded, 0, "種別の違うレコードがあります"},
      {"not ended in CR LF", notEnded, 0, "レコードの終わりがCR LFではありません"},
      {"the file one byte short", HorseRecord("02", first), 1, "長さがレコードの倍数ではありません"},
      {"a gap", std::string(24022, '\0'), 0, ""},
  };
  const std::string runners = Runner(1, "01", "02", "0034", "1101", "351", first) +
                              Runner(2, "02", "01", "0021", "1102", "352", first) +
                              Runner(3, "03", "03", "0056", "1103", "353", first) +
                              Runner(1, "05", "04", "0078", "1105", "355", second);
  // A record as run 0 of its runner makes it.
  const RunZeroFields f = RaceFileRunZeroFields();
  auto updated = [&](std::string record, const char* arrival, const char* ninki, const char* odds, const char* time,
                     const char* last3f) {
    for (const auto& [field, value] : {std::pair{f.arrivalOrder, arrival}, std::pair{f.tanshoNinki, ninki},
                                       std::pair{f.tanshoOdds, odds}, std::pair{f.sohaTime, time},
                                       std::pair{f.last3F, last3f}})
      record.replace(static_cast<size_t>(field.pos - 1), static_cast<size_t>(field.width), value);
    return record;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    AppFolder::Set(dir.path());
    std::filesystem::create_directories(dir / "RACE");
    std::string file = HorseRecord("01", first) + c.second + HorseRecord("03", first);
    file.resize(file.size() - static_cast<size_t>(c.cut));
    ASSERT_TRUE(WriteFileBytes(dir / "RACE" / "202612130601.dat", file));
    ASSERT_TRUE(WriteFileBytes(dir / "RACE" / "202612130602.dat", HorseRecord("01", second)));

    const RaceFileUpdateResult r = UpdateRaceFilesFromRealTime(RaceFileRunZeroFields(), runners, "");

    EXPECT_TRUE(ReadFileBytes(dir / "RACE" / "202612130602.dat").value() ==
                updated(HorseRecord("01", second), "05", "04", "0078", "1105", "355"));
    EXPECT_EQ(r.missingRaceFiles, 0);
    EXPECT_TRUE(r.failedFiles.empty());
    const std::string after = ReadFileBytes(dir / "RACE" / "202612130601.dat").value();
    if (*c.reason != '\0') {
      EXPECT_EQ(r.unreadFiles, std::vector<std::string>{"RACE/202612130601.dat（" + std::string(c.reason) + "）"});
      EXPECT_TRUE(after == file);
      EXPECT_EQ(r.runnerUpdates, 1);
      continue;
    }
    EXPECT_TRUE(r.unreadFiles.empty());
    const bool gap = c.second.find_first_not_of('\0') == std::string::npos;
    EXPECT_EQ(r.runnerUpdates, gap ? 3 : 4);
    EXPECT_EQ(r.unmatched, gap ? 1 : 0);  // horse 2's gap
    const std::string second = gap ? c.second : updated(c.second, "02", "01", "0021", "1102", "352");
    EXPECT_TRUE(after == updated(HorseRecord("01", first), "01", "02", "0034", "1101", "351") + second +
                             updated(HorseRecord("03", first), "03", "03", "0056", "1103", "353"));
  }
}

// Race files whose changed records cannot be written back (the disk full):
// each is named with the system's reason, in the order of their race keys,
// and left as it was.
TEST(RaceFileUpdate, ARaceFileThatCannotBeWrittenBackIsNamedWithWhy) {
  TempDir dir;
  AppFolder::Set(dir.path());
  std::filesystem::create_directories(dir / "RACE");
  const std::string race3 = "2026121206050303", race1 = "2026121206050301";
  ASSERT_TRUE(WriteFileBytes(dir / "RACE" / "202612120603.dat", HorseRecord("01", race3)));
  ASSERT_TRUE(WriteFileBytes(dir / "RACE" / "202612120601.dat", HorseRecord("01", race1)));
  const std::string runners = Runner(1, "01", "01", "0021", "1339", "340", race3) +
                              Runner(1, "02", "02", "0040", "1345", "350", race1);
  SetWriteErrorForTesting(ENOSPC);
  const RaceFileUpdateResult r = UpdateRaceFilesFromRealTime(RaceFileRunZeroFields(), runners, "");
  SetWriteErrorForTesting(0);
  const std::string full = FailureNote(ENOSPC);
  EXPECT_EQ(r.failedFiles, (std::vector<std::string>{"RACE/202612120601.dat" + full, "RACE/202612120603.dat" + full}));
  EXPECT_TRUE(ReadFileBytes(dir / "RACE" / "202612120603.dat").value() == HorseRecord("01", race3));
  EXPECT_TRUE(ReadFileBytes(dir / "RACE" / "202612120601.dat").value() == HorseRecord("01", race1));
}

}  // namespace
}  // namespace konshu
