#include "acquisition/realtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/file_size_limit.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;
using testing::WriteReplayFile;

std::string Ra(const std::string& raceId, char kind = '2') {
  return RecordBuilder::Of("RA", kind).Raw("RaceId", raceId).bytes();
}
std::string Odds(const char* type, const std::string& raceId, const std::string& tag = "") {
  return RecordBuilder::Of(type, '4').Raw("RaceId", raceId).Raw("AnnouncedTime", tag).bytes();
}
class RealTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { AppFolder::Set(app.path()); }
  void RaceFile(const char* name, const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    ASSERT_TRUE(WriteFileBytes(app / name, all));
  }
  void RaceOdds(const std::string& id, const std::vector<std::string>& records) {
    ASSERT_TRUE(WriteReplayFile(root / "0B30" / id, records));
  }
  std::vector<std::string> Lines(const char* name) const {
    std::vector<std::string> lines;
    if (!ReadLines(app / name, lines)) return {"<missing>"};
    return lines;
  }
  TempDir app, root;
  RecordingReporter reporter;
};

std::string RaceIdOfLine(const std::string& line) { return line.substr(11, 16); }

std::vector<std::string> Dates() {
  std::vector<std::string> dates;
  const ReadResult read = LastRaceDates(dates);
  EXPECT_TRUE(read.whole() || read.absent()) << read.Reason();
  return dates;
}

TEST_F(RealTimeTest, OddsWalksFetchTheLastRecordsOfTheirOwnFileLastFirst) {
  const std::string a = "2026121206050101", b = "2026121206050102", c = "2026121306050201";
  // The sorted file names a and b; the fetched race file names c and a.
  RaceFile("RATHISWEEKNNEW.dat", {Ra(a), Ra(b)});
  RaceFile("RATHISWEEKN.dat", {Ra(c), Ra(a, '7')});
  for (const std::string& id : {a, b, c})
    RaceOdds(id, {Odds("O1", id), Odds("O2", id), "O3" + std::string(100, '1') + "\r\n", Odds("O4", id), Odds("O5", id), Odds("O6", id)});
  ReplayJvLink jv(root.path());
  const RaceOddsFetchResult r = FetchRealTimeOdds(jv, reporter, "RT");
  EXPECT_EQ(r.races, 2);
  EXPECT_EQ(jv.lastSoftwareId(), "RT");
  const auto quinella = Lines("O2RIALTIME.dat");
  ASSERT_EQ(quinella.size(), 2u);
  EXPECT_EQ(RaceIdOfLine(quinella[0]), b);
  EXPECT_EQ(RaceIdOfLine(quinella[1]), a);
  EXPECT_EQ(Lines("O6RIALTIME.dat").size(), 2u);  // the sixth read still counts
  EXPECT_FALSE(std::filesystem::exists(app / "O1RIALTIME.dat"));
  EXPECT_EQ(reporter.StatusTexts("Text1"),
            (std::vector<std::string>{"速報オッズ取得を開始します。。。。。。", "速報オッズ取得完了"}));

  const RealTimeResults results = FetchRealTimeResults(jv, reporter, "RES");
  const auto win = Lines("O1RIALTIME.dat");
  ASSERT_EQ(win.size(), 2u);
  EXPECT_EQ(RaceIdOfLine(win[0]), a);
  EXPECT_EQ(RaceIdOfLine(win[1]), c);
}

TEST_F(RealTimeTest, AtMostSixReadsPerRaceAndOnlyRecordsAreRouted) {
  const std::string a = "2026121206050101", bad = "20261212060501X1";
  std::vector<std::string> many;
  for (int i = 0; i < 8; ++i) many.push_back(Odds("O2", a, std::to_string(i)));
  RaceOdds(a, many);
  RaceFile("RATHISWEEKNNEW.dat", {Ra(bad), Ra(a), Ra("2026121206050103")});  // the last one has no data
  ReplayJvLink jv(root.path());
  const RaceOddsFetchResult r = FetchRealTimeOdds(jv, reporter, "RT");
  EXPECT_EQ(Lines("O2RIALTIME.dat").size(), 6u);
  EXPECT_EQ(r.badIds, 1);
  EXPECT_EQ(r.races, 2);
  EXPECT_EQ(r.readErrors, 0);
  EXPECT_EQ(Lines("O4RIALTIME.dat"), std::vector<std::string>{});  // emptied, nothing added

  // An error result ends the race, which then gives none of the records it
  // read before and keeps the lines it had; it is counted and named in the
  // end text.
  const std::vector<std::string> before = Lines("O2RIALTIME.dat");
  ASSERT_TRUE(WriteFileBytes(root / "replay.conf", "read_error = 3 -502\n"));
  ReplayJvLink failing(root.path());
  const RaceOddsFetchResult e = FetchRealTimeOdds(failing, reporter, "RT");
  EXPECT_EQ(Lines("O2RIALTIME.dat"), before);
  EXPECT_EQ(e.readErrors, 1);
  EXPECT_EQ(reporter.LastStatus("Text1"),
            "速報オッズ取得完了（読み込みエラーで終えたレース 1件）（レースIDが16桁の数字でないレコード 1件）"
            "（読めなかったレース: 0B30/2026121206050101（RC=-502））");
}

TEST_F(RealTimeTest, RaceDatesNewestFirstOverTheRecordsThatExist) {
  struct Case {
    std::vector<std::string> dates;  // of the records, in file order
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{"20261205", "20261205", "20261206", "20261212", "20261212", "20261213"}, {"20261213", "20261212", "20261206"}},
      {{"20261212", "20261212", "20261213", "20261213"}, {"20261213", "20261212"}},
      {{"20261212"}, {"20261212"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records;
    for (const std::string& d : c.dates) records.push_back(Ra(d + "06050101"));
    RaceFile("RATHISWEEKNNEW.dat", records);
    EXPECT_EQ(Dates(), c.expected);
  }
  // 98 records of one date after an older one: the walk stops before it.
  std::vector<std::string> records = {Ra("2026120506050101")};
  for (int i = 0; i < 98; ++i) records.push_back(Ra("2026121206050101"));
  RaceFile("RATHISWEEKNNEW.dat", records);
  EXPECT_EQ(Dates(), std::vector<std::string>{"20261212"});
  records.erase(records.begin() + 1);  // 97 of the date: record 1 is compared with record 2 (k = n - 96)
  RaceFile("RATHISWEEKNNEW.dat", records);
  EXPECT_EQ(Dates(), (std::vector<std::string>{"20261212", "20261205"}));

  std::filesystem::remove(app / "RATHISWEEKNNEW.dat");
  EXPECT_TRUE(Dates().empty());
  EXPECT_FALSE(std::filesystem::exists(app / "RATHISWEEKNNEW.dat"));
}

TEST_F(RealTimeTest, DayFetchAppendsTheStoredRecordsAndAnErrorEndsOnlyItsDate) {
  const std::string sat = "2026121206050101", sun = "2026121306050201";
  const std::string se = RecordBuilder::Of("SE", '7').Raw("RaceId", sat).Digits("Umaban", 3).bytes();
  const std::string hr = RecordBuilder::Of("HR", '1').Raw("RaceId", sat).bytes();
  ASSERT_TRUE(WriteReplayFile(root / "0B12" / "20261212", {Ra(sat, '7'), se, Odds("O1", sat), hr}));
  ASSERT_TRUE(WriteReplayFile(root / "0B12" / "20261213", {Ra(sun, '9'), Ra(sun, '9')}));
  ReplayJvLink jv(root.path());
  const DayFetchResult r = FetchRaceDays(jv, reporter, "RES", {"20261213", "20261212", "20261211"});
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.days.size(), 3u);
  EXPECT_EQ(r.days[0].races, 2);
  EXPECT_EQ(r.days[1].races, 1);
  EXPECT_EQ(r.days[1].runners, 1);
  EXPECT_EQ(r.days[1].payouts, 1);
  EXPECT_EQ(r.days[2].races, 0);
  const std::string races = ReadFileBytes(app / "RARIALTIME.dat").value();
  ASSERT_EQ(races.size(), 3u * kRaceDetailSize);
  EXPECT_EQ(races.substr(2 * kRaceDetailSize), Ra(sat, '7'));
  EXPECT_EQ(ReadFileBytes(app / "SERIALTIME.dat").value(), se);
  EXPECT_EQ(ReadFileBytes(app / "HRRIALTIME.dat").value(), hr);

  // An error on the second read of each date ends that date, with one
  // message for the job; the files are not replaced without those dates.
  ASSERT_TRUE(WriteFileBytes(root / "replay.conf", "read_error = 2 -502\n"));
  ReplayJvLink failing(root.path());
  const DayFetchResult e = FetchRaceDays(failing, reporter, "RES", {"20261213", "20261212"});
  EXPECT_TRUE(e.error);
  EXPECT_EQ(reporter.Messages(), std::vector<std::string>{"JVReadエラー。 RC=-502"});
  EXPECT_EQ(e.readErrors, (std::vector<std::string>{"20261213 RC=-502", "20261212 RC=-502"}));
  EXPECT_FALSE(e.replaced);
  EXPECT_EQ(ReadFileBytes(app / "RARIALTIME.dat").value().size(), 3u * kRaceDetailSize);
}

// The three real-time files go together: when one of them cannot be
// written (here the payouts, which no longer fit on the disk) none takes its
// new contents, though the races and runners before it were written whole.
TEST_F(RealTimeTest, AFileOfTheDayFetchThatCannotBeWrittenKeepsAllThreeAsTheyWere) {
  const std::string sat = "2026121206050101";
  const std::string se = RecordBuilder::Of("SE", '7').Raw("RaceId", sat).Digits("Umaban", 3).bytes();
  const std::string hr = RecordBuilder::Of("HR", '1').Raw("RaceId", sat).bytes();
  ASSERT_TRUE(WriteReplayFile(root / "0B12" / "20261212", {Ra(sat, '7'), se, hr}));
  // Old files: a race and a runner, and payouts that fill four records.
  const std::string oldRaces = Ra("2026120506050101"), oldRunners = se, oldPayouts = hr + hr + hr + hr;
  ASSERT_TRUE(WriteFileBytes(app / "RARIALTIME.dat", oldRaces));
  ASSERT_TRUE(WriteFileBytes(app / "SERIALTIME.dat", oldRunners));
  ASSERT_TRUE(WriteFileBytes(app / "HRRIALTIME.dat", oldPayouts));
  ReplayJvLink jv(root.path());
  std::optional<DayFetchResult> r;
  {
    // Two races (2544 bytes) and two runners fit; five payouts (3595 bytes) do not.
    testing::FileSizeLimit disk(3000);
    r = FetchRaceDays(jv, reporter, "RES", {"20261212"});
  }
  EXPECT_FALSE(r->replaced);
  ASSERT_EQ(r->failedFiles.size(), 1u);
  EXPECT_EQ(r->failedFiles[0].rfind("HRRIALTIME.dat（", 0), 0u) << r->failedFiles[0];
  EXPECT_EQ(ReadFileBytes(app / "RARIALTIME.dat").value(), oldRaces);
  EXPECT_EQ(ReadFileBytes(app / "SERIALTIME.dat").value(), oldRunners);
  EXPECT_EQ(ReadFileBytes(app / "HRRIALTIME.dat").value(), oldPayouts);
  for (const char* name : {"RARIALTIME.dat.tmp", "SERIALTIME.dat.tmp", "HRRIALTIME.dat.tmp"})
    EXPECT_FALSE(std::filesystem::exists(app / name)) << name;

  // With room on the disk all three take the day's records.
  const DayFetchResult whole = FetchRaceDays(jv, reporter, "RES", {"20261212"});
  EXPECT_TRUE(whole.replaced);
  EXPECT_EQ(ReadFileBytes(app / "RARIALTIME.dat").value(), oldRaces + Ra(sat, '7'));
  EXPECT_EQ(ReadFileBytes(app / "HRRIALTIME.dat").value(), oldPayouts + hr);
}

}  // namespace
}  // namespace konshu
