#include "acquisition/realtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "acquisition/scratch.h"
#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/file_size_limit.h"
#include "support/folder_contents.h"
#include "support/io_faults.h"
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
  const DeclaredRead races = ReadDeclared(ScratchInputs()[0], AppFolder::Get());
  EXPECT_TRUE(races.read.whole() || races.read.absent()) << races.read.Reason();
  return LastRaceDatesOf(races.bytes);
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


// Sunday morning as the windows find the folder: the week's race files, the
// raw odds and day files of an earlier fetch (the windows do not delete
// them, as the command line's start does), Saturday's first race file, and
// a replay root with the odds of both races and Saturday's results.
class RealTimeInputsTest : public ::testing::Test {
 protected:
  static constexpr const char* kSat = "2026121206050301";
  static constexpr const char* kSun = "2026121306050401";

  void SetUp() override {
    AppFolder::Set(app.path());
    for (const char* name : {"RATHISWEEKN.dat", "RATHISWEEKNNEW.dat"})
      ASSERT_TRUE(WriteFileBytes(app / name, Ra(kSat) + Ra(kSun)));
    for (const char* type : {"O1", "O2", "O4", "O5", "O6"}) {
      ASSERT_TRUE(WriteFileBytes(app / (std::string(type) + "RIALTIME.dat"),
                                 Odds(type, kSat, "12120930") + Odds(type, kSun, "12120930")));
      for (const char* id : {kSat, kSun}) RaceOdds(id, type);
    }
    const std::string se = RecordBuilder::Of("SE", '7').Raw("RaceId", kSat).Digits("Umaban", 1).bytes();
    const std::string hr = RecordBuilder::Of("HR", '1').Raw("RaceId", kSat).bytes();
    ASSERT_TRUE(WriteFileBytes(app / "RARIALTIME.dat", Ra(kSat, '7') + Ra(kSat, '7')));
    ASSERT_TRUE(WriteFileBytes(app / "SERIALTIME.dat", se + se));
    ASSERT_TRUE(WriteFileBytes(app / "HRRIALTIME.dat", hr + hr));
    ASSERT_TRUE(WriteReplayFile(root / "0B12" / "20261212", {Ra(kSat, '7'), se, hr}));
    std::string horse(24022, '\0');
    horse.replace(0, 16, kSat);
    horse.replace(1105, 2, "01");
    horse.replace(24020, 2, "\r\n");
    std::filesystem::create_directories(app / "RACE");
    ASSERT_TRUE(WriteFileBytes(app / "RACE" / "202612120601.dat", horse));
  }
  void RaceOdds(const std::string& id, const char* type) {
    std::vector<std::string> records;
    (void)ReadRecords(root / "0B30" / id, records);
    records.push_back(Odds(type, id));
    ASSERT_TRUE(WriteReplayFile(root / "0B30" / id, records));
  }
  static bool ReadRecords(const std::filesystem::path& file, std::vector<std::string>& records) {
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) return false;
    for (size_t at = 0; at < bytes->size();) {
      const size_t end = bytes->find('\n', at) + 1;
      records.push_back(bytes->substr(at, end - at));
      at = end;
    }
    return true;
  }

  TempDir app, root;
  RecordingReporter reporter;
};

// The tables of Ⅱ and Ⅲ: every row hands on records marked with their
// kind (none is of one item: a week race file, a raw odds file and a day
// file hold the records of many races).
TEST_F(RealTimeInputsTest, EveryRowOfTheRealTimeTablesNamesTheKindOfItsRecords) {
  auto rows = [](const InputTable& table) {
    std::vector<std::tuple<std::string, size_t, std::string>> out;
    for (const StepInput& row : table) {
      EXPECT_EQ(row.reader, InputReader::kRecords) << row.file;
      EXPECT_TRUE(row.marks.key.empty()) << row.file;
      EXPECT_EQ(row.marks.kindPos, 1) << row.file;
      out.emplace_back(row.file, row.recordLength, std::string(row.marks.kind));
    }
    return out;
  };
  using Rows = std::vector<std::tuple<std::string, size_t, std::string>>;
  EXPECT_EQ(rows(RealTimeOddsInputs()), (Rows{{"RATHISWEEKNNEW.dat", 1272, "RA"},
                                              {"O6RIALTIME.dat", 83285, "O6"},
                                              {"O5RIALTIME.dat", 12293, "O5"},
                                              {"O4RIALTIME.dat", 4031, "O4"},
                                              {"O2RIALTIME.dat", 2042, "O2"}}));
  EXPECT_EQ(rows(RealTimeResultsInputs()), (Rows{{"RATHISWEEKN.dat", 1272, "RA"},
                                                 {"RATHISWEEKNNEW.dat", 1272, "RA"},
                                                 {"O1RIALTIME.dat", 962, "O1"},
                                                 {"RARIALTIME.dat", 1272, "RA"},
                                                 {"SERIALTIME.dat", 555, "SE"},
                                                 {"HRRIALTIME.dat", 719, "HR"}}));
}

// Each input of Ⅱ and Ⅲ with a record of another kind after its first
// record, a record of zero bytes there, a line of zero bytes there, or one
// byte too many at its end: the job names the file with the reason and
// fails (exit code 1 on the command line), and writes nothing, before it
// fetches anything: every file of the folder is as it was, the raw odds
// files of the earlier fetch included. So Ⅲ with a cut SERIALTIME.dat no
// longer writes O1RIALTIME.dat first.
TEST_F(RealTimeInputsTest, AnInputNotWholeIsNamedBeforeAnythingIsWritten) {
  enum Job { kII, kIII };
  const struct {
    Job job;
    const char* file;
    size_t length;
    std::string named;  // "<label>: <file>{reason}" and what follows
  } inputs[] = {
      {kII, "RATHISWEEKNNEW.dat", 1272, "速報オッズ取得完了（読めない週ファイル: RATHISWEEKNNEW.dat{}）"},
      {kII, "O6RIALTIME.dat", 83285, "速報オッズ取得完了（書き込めなかったファイル: O6RIALTIME.dat{}）"},
      {kII, "O5RIALTIME.dat", 12293, "速報オッズ取得完了（書き込めなかったファイル: O5RIALTIME.dat{}）"},
      {kII, "O4RIALTIME.dat", 4031, "速報オッズ取得完了（書き込めなかったファイル: O4RIALTIME.dat{}）"},
      {kII, "O2RIALTIME.dat", 2042, "速報オッズ取得完了（書き込めなかったファイル: O2RIALTIME.dat{}）"},
      {kIII, "RATHISWEEKN.dat", 1272, "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKN.dat{}）"},
      {kIII, "RATHISWEEKNNEW.dat", 1272, "速報払戻等取得及び処理完了（読めない週ファイル: RATHISWEEKNNEW.dat{}）"},
      {kIII, "O1RIALTIME.dat", 962, "速報払戻等取得及び処理完了（書き込めなかったファイル: O1RIALTIME.dat{}）"},
      {kIII, "RARIALTIME.dat", 1272,
       "速報払戻等取得及び処理完了（読めない速報ファイル: RARIALTIME.dat{}）（速報ファイルは前回のままです）"},
      {kIII, "SERIALTIME.dat", 555,
       "速報払戻等取得及び処理完了（読めない速報ファイル: SERIALTIME.dat{}）（速報ファイルは前回のままです）"},
      {kIII, "HRRIALTIME.dat", 719,
       "速報払戻等取得及び処理完了（読めない速報ファイル: HRRIALTIME.dat{}）（速報ファイルは前回のままです）"},
  };
  const struct {
    const char* what;
    const char* reason;
  } damages[] = {
      {"a record of another kind", "（種別の違うレコードがあります）"},
      {"a record of zero bytes", "（種別の違うレコードがあります）"},
      {"a line of zero bytes", "（長さがレコードの倍数ではありません）"},
      {"one byte too many", "（長さがレコードの倍数ではありません）"},
  };
  const RunZeroFields fields = RaceFileRunZeroFields();
  for (const auto& input : inputs) {
    const std::string whole = ReadFileBytes(app / input.file).value();
    const std::string first = whole.substr(0, input.length), rest = whole.substr(input.length);
    std::string otherKind = first;
    otherKind.replace(0, 2, first.starts_with("SE") ? "RA" : "SE");
    const std::string damaged[] = {first + otherKind + rest, first + std::string(input.length, '\0') + rest,
                                   first + std::string(8, '\0') + "\r\n" + rest, whole + " "};
    for (size_t d = 0; d < std::size(damages); ++d) {
      SCOPED_TRACE(std::string(input.file) + " with " + damages[d].what);
      ASSERT_TRUE(WriteFileBytes(app / input.file, damaged[d]));
      const auto before = testing::FolderContents(app.path());
      ReplayJvLink jv(root.path());
      bool failed = false;
      if (input.job == kII) {
        failed = FetchRealTimeOdds(jv, reporter, "RT").Failed();
      } else {
        RealTimeResults r;
        ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
        failed = r.Failed();
      }
      EXPECT_TRUE(failed);
      std::string note = input.named;
      note.replace(note.find("{}"), 2, damages[d].reason);
      EXPECT_EQ(reporter.LastStatus("Text1"), note);
      EXPECT_TRUE(testing::FolderContents(app.path()) == before);
    }
    ASSERT_TRUE(WriteFileBytes(app / input.file, whole));
  }

  // The folder whole, both jobs run clean: Ⅲ rewrites O1RIALTIME.dat and
  // adds Saturday to the day files.
  const std::string oldWin = ReadFileBytes(app / "O1RIALTIME.dat").value();
  ReplayJvLink jv(root.path());
  EXPECT_FALSE(FetchRealTimeOdds(jv, reporter, "RT").Failed()) << reporter.LastStatus("Text1");
  RealTimeResults r;
  ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
  EXPECT_FALSE(r.Failed()) << reporter.LastStatus("Text1");
  EXPECT_EQ(ReadFileBytes(app / "O1RIALTIME.dat").value(), Odds("O1", kSun) + Odds("O1", kSat));
  EXPECT_EQ(ReadFileBytes(app / "RARIALTIME.dat").value().size(), 3u * kRaceDetailSize);
}

// A race's recorded odds, or a day's recorded results, with a record in
// the middle that is not of it (another race's, another day's), or a line
// or a record of zero bytes there: that race is named and keeps the records
// it had, in Ⅱ and in Ⅲ's win odds alike; that day is named and the day
// files stay as they were. A whole record of another kind there is passed
// over, as the fetches pass over every kind they do not take.
TEST_F(RealTimeInputsTest, ARecordingWithARecordNotOfItInTheMiddleNamesItsRaceOrDay) {
  const std::string earlier = "12120930";
  const struct {
    const char* what;
    std::string inserted;
    std::string damage;  // the race's or day's note; empty: taken whole
  } cases[] = {
      {"another race's record", Odds("O2", kSat), "（壊れたレコード O2 1件）"},
      {"a line of zero bytes", std::string(8, '\0') + "\r\n", "（壊れたレコード 0x0000 1件）"},
      {"a record of zero bytes", std::string(2040, '\0') + "\r\n", "（壊れたレコード 0x0000 1件）"},
      {"a record of another kind", RecordBuilder::Of("SE", '7').Raw("RaceId", kSun).Digits("Umaban", 1).bytes(), ""},
  };
  const RunZeroFields fields = RaceFileRunZeroFields();
  std::vector<std::string> race;
  ASSERT_TRUE(ReadRecords(root / "0B30" / kSun, race));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> spoiled = race;
    spoiled.insert(spoiled.begin() + 1, c.inserted);
    ASSERT_TRUE(WriteReplayFile(root / "0B30" / kSun, spoiled));
    for (const char* type : {"O1", "O2"})
      ASSERT_TRUE(WriteFileBytes(app / (std::string(type) + "RIALTIME.dat"), Odds(type, kSat, earlier) + Odds(type, kSun, earlier)));
    const std::string named = c.damage.empty() ? "" : "（読めなかったレース: 0B30/" + std::string(kSun) + c.damage + "）";
    // The walks go last first: Sunday, then Saturday.
    auto expected = [&](const char* type) {
      return (c.damage.empty() ? Odds(type, kSun) : Odds(type, kSun, earlier)) + Odds(type, kSat);
    };
    ReplayJvLink jv(root.path());
    EXPECT_EQ(FetchRealTimeOdds(jv, reporter, "RT").Failed(), !c.damage.empty());
    EXPECT_EQ(reporter.LastStatus("Text1"), "速報オッズ取得完了" + named);
    EXPECT_EQ(ReadFileBytes(app / "O2RIALTIME.dat").value(), expected("O2"));
    RealTimeResults r;
    ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
    EXPECT_EQ(r.Failed(), !c.damage.empty());
    EXPECT_EQ(reporter.LastStatus("Text1"), "速報払戻等取得及び処理完了" + named);
    EXPECT_EQ(ReadFileBytes(app / "O1RIALTIME.dat").value(), expected("O1"));
  }
  ASSERT_TRUE(WriteReplayFile(root / "0B30" / kSun, race));

  std::vector<std::string> day;
  ASSERT_TRUE(ReadRecords(root / "0B12" / "20261212", day));
  const struct {
    const char* what;
    std::string inserted;
    std::string damage;
  } dayCases[] = {
      {"another day's record", RecordBuilder::Of("SE", '7').Raw("RaceId", kSun).Digits("Umaban", 1).bytes(),
       "（壊れたレコード SE 1件）"},
      {"a line of zero bytes", std::string(8, '\0') + "\r\n", "（壊れたレコード 0x0000 1件）"},
      {"a record of another kind", Odds("O1", kSat), ""},
  };
  for (const auto& c : dayCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> spoiled = day;
    spoiled.insert(spoiled.begin() + 1, c.inserted);
    ASSERT_TRUE(WriteReplayFile(root / "0B12" / "20261212", spoiled));
    std::map<std::string, std::string> dayFiles;
    for (const char* name : {"RARIALTIME.dat", "SERIALTIME.dat", "HRRIALTIME.dat"})
      dayFiles[name] = ReadFileBytes(app / name).value();
    ReplayJvLink jv(root.path());
    RealTimeResults r;
    ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
    EXPECT_EQ(r.Failed(), !c.damage.empty());
    if (c.damage.empty()) {
      EXPECT_EQ(reporter.LastStatus("Text1"), "速報払戻等取得及び処理完了");
      EXPECT_EQ(ReadFileBytes(app / "SERIALTIME.dat").value(), dayFiles["SERIALTIME.dat"] + day[1]);
      continue;
    }
    EXPECT_EQ(reporter.LastStatus("Text1"), "速報払戻等取得及び処理完了（壊れたレコードのある日: 0B12/20261212" + c.damage +
                                                "）（速報ファイルは前回のままです）");
    for (const auto& [name, bytes] : dayFiles) EXPECT_EQ(ReadFileBytes(app / name).value(), bytes) << name;
  }
}

// One run of Ⅱ, then one of Ⅲ: each opens each input of its table once,
// and Ⅲ its race file once. Ⅲ takes the race file's run 0 from the
// records it wrote to SERIALTIME.dat and O1RIALTIME.dat, never reading them
// again, and writes the race file's changed record back through an open for
// writing only.
TEST_F(RealTimeInputsTest, EachInputIsOpenedOncePerRun) {
  ReplayJvLink jv(root.path());
  {
    const testing::OpenCounter opens;
    EXPECT_FALSE(FetchRealTimeOdds(jv, reporter, "RT").Failed()) << reporter.LastStatus("Text1");
    for (const StepInput& input : RealTimeOddsInputs()) EXPECT_EQ(opens.Count(app / input.file), 1) << input.file;
  }
  const std::string raceFile = ReadFileBytes(app / "RACE" / "202612120601.dat").value();
  const testing::OpenCounter opens;
  const RunZeroFields fields = RaceFileRunZeroFields();
  RealTimeResults r;
  ShowRealTimeResults(jv, reporter, "RES", false, &r, &fields);
  EXPECT_FALSE(r.Failed()) << reporter.LastStatus("Text1");
  for (const StepInput& input : RealTimeResultsInputs()) EXPECT_EQ(opens.Count(app / input.file), 1) << input.file;
  EXPECT_EQ(opens.Count(app / "RACE" / "202612120601.dat"), 1);
  EXPECT_EQ(r.raceFiles.runnerUpdates, 3);  // horse 1 of Saturday's race: the two earlier runner records and the day's
  EXPECT_FALSE(ReadFileBytes(app / "RACE" / "202612120601.dat").value() == raceFile);
}

}  // namespace
}  // namespace konshu
