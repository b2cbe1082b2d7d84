#include "acquisition/race_file_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/appfolder.h"
#include "common/recordfile.h"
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

// A record as the prediction run leaves it: zero bytes but for run 0's horse
// number and the record's line end.
std::string HorseRecord(const std::string& umaban) {
  std::string r(24022, '\0');
  r.replace(1105, 2, umaban);
  r.replace(24020, 2, "\r\n");
  return r;
}

std::string Runner(int umaban, const char* arrival, const char* ninki, const char* odds, const char* time,
                   const char* last3f) {
  return RecordBuilder::Of("SE", '7')
      .Raw("RaceId", kRace)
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
  ASSERT_TRUE(WriteFileBytes(dir / "SERIALTIME.dat",
                             Runner(1, "02", "03", "0125", "1342", "345") + Runner(2, "01", "01", "0021", "1339", "340") +
                                 Runner(4, "03", "02", "0040", "1345", "350") +
                                 RecordBuilder::Of("SE", '7').Raw("RaceId", "2026121206050304").Digits("Umaban", 1).bytes()));
  RecordBuilder o1 = RecordBuilder::Of("O1", '4');
  o1.Raw("RaceId", kRace);
  o1.Raw("TanshoOdds[0].Umaban", "01").Raw("TanshoOdds[0].Odds", "0098").Raw("TanshoOdds[0].Ninki", "02");
  o1.Raw("TanshoOdds[1].Umaban", "00").Raw("TanshoOdds[1].Odds", "0050").Raw("TanshoOdds[1].Ninki", "01");
  o1.Raw("TanshoOdds[2].Umaban", "03").Raw("TanshoOdds[2].Odds", "0210").Raw("TanshoOdds[2].Ninki", "05");
  ASSERT_TRUE(WriteFileBytes(dir / "O1RIALTIME.dat", o1.bytes()));

  const RaceFileUpdateResult r = UpdateRaceFilesFromRealTime(RaceFileRunZeroFields());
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
}

}  // namespace
}  // namespace konshu
