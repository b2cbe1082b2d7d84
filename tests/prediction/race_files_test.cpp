// The race files: the runner step's records, the past runs copied from the
// extended-structure files, and what the run does with bad keys.
#include "prediction/race_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/folderlistings.h"
#include "common/horserecord.h"
#include "common/layout.h"
#include "prediction/race_list.h"
#include "prediction/week_fixture.h"

namespace konshu {
namespace {

using testing::PredictionFolder;
using testing::RaceRecord;
using testing::RunnerRecord;

// A 16-character race id; its key, which names the race file, is the first ten characters plus the
// last two, the race number: "2024052605" + "11" gives kKey.
const std::string kRace = "2024052605020211";
const std::string kKey = "202405260511";

// The layout of one horse's 24022-byte record, the unit the race file is made of.
const Layout& H() { return HorseRaceRecordLayout(); }
// Field `field` of run k: the run-0 field from the layout is moved to run k by HorseRunField.
std::string RunText(const Record& r, const char* field, int k) { return r.Get(HorseRunField(H().At(field, 0), k)); }

// An extended-structure record of a run on yyyymmdd.
Record ExRun(const std::string& date, const std::string& distance = "1600", float index = 60.0f) {
  // ExRun's race id is the date plus "05020211", so a run dated 20240526 has the id kRace itself.
  Record r = NewExtendedStructureRecord();
  r.Set("RecordType", "SE");
  r.Set("RaceId", date + "05020211");
  r.Set("FrameNo", "3");
  r.Set("Umaban", "05");
  r.Set("PedigreeNo", "2020100001");
  r.Set("Distance", distance);
  r.Set("TrackCode", "23");
  r.Set("TenkoCode", "2");
  r.Set("TurfBabaCode", "1");
  r.Set("DirtBabaCode", "3");
  r.Set("BirthDate.Year", "2020");
  r.Set("SexCode", "1");
  r.Set("Futanjuryou", "570");
  // Speed value s is index + s, so value 6 of a run with index 61.5 reads 67.5, as PastRuns
  // checks.
  for (int s = 0; s < kSpeedValueCount; ++s) SetSpeedValue(r, s, index + static_cast<float>(s));
  // Agari weight k holds k itself, for k from 0 to 30, so a copied weight can be matched to its
  // slot.
  for (int k = 0; k <= 30; ++k) SetWeight(r, WeightKind::Agari, k, static_cast<float>(k));
  // The test reads this value back from the horse record as KishuSamples.
  SetSpeedText(r, 6, "0000074");
  return r;
}

// An extended-structure file is its records back to back with nothing between them.
std::string Bytes(const std::vector<Record>& runs) {
  std::string b;
  for (const Record& r : runs) b += r.bytes();
  return b;
}

// The runner step's record for horse 05 (pedigree 2020100001) of kRace; every field it does not
// write stays zero bytes.
Record Runner() { return HorseRecordFromRunner(RunnerRecord(kRace, "05", "2020100001").record()); }

// Check returns an empty string when the layout passes; the speed value (0, 6) sits 24 bytes, six
// four-byte values, past value 0.
TEST(HorseRaceRecord, LayoutIsContiguousAndWholeSize) {
  EXPECT_EQ(H().Check(), "");
  EXPECT_EQ(H().size(), 24022);
  EXPECT_EQ(HorseSpeedValueField(0, 6).pos, 18417 + 24);
  EXPECT_EQ(HorseAgariWeightField(1, 2).pos, 4977 + 4 * 26);
  EXPECT_EQ(H()["Correction"].pos, 24017);
}

// Only frame number, horse number, pedigree number, name and the closing CR LF are written; every
// other byte of the 24022 stays zero.
TEST(RunnerStep, WritesFiveFieldsOnZeroBytes) {
  const Record r = Runner();
  std::string expected(24022, '\0');
  // Field positions count from 1, so byte pos - 1 is where a field starts in the string.
  auto put = [&](Field f, const std::string& v) { expected.replace(static_cast<size_t>(f.pos - 1), v.size(), v); };
  put(H().At("RunFrameNo", 0), "1");
  put(H().At("RunUmaban", 0), "05");
  put(H().At("RunPedigreeNo", 0), "2020100001");
  put(H()["HorseName"], RunnerRecord(kRace, "05", "2020100001").record().Get("HorseName"));
  put(H()["Crlf"], "\r\n");
  EXPECT_EQ(r.bytes(), expected);
}

// The file holds the runs oldest first; the newest becomes run 0 and CompleteHorseRecord returns
// how many runs it copied.
TEST(PastRuns, NewestRecordIsRunZeroAndOlderRunsFollow) {
  Record horse = Runner();
  std::vector<Record> runs = {ExRun("20240101"), ExRun("20240301"), ExRun("20240526", "2400", 61.5f)};
  // A 72-byte breeder name: only the first 70 bytes reach the horse record, as checked below.
  runs[2].Set("BreederName", std::string(70, 'b') + "XY");
  // The middle run's weather 1 shows up only in run 1's going text, "113".
  runs[1].Set("TenkoCode", "1");
  EXPECT_EQ(CompleteHorseRecord(horse, Bytes(runs)), 3);
  EXPECT_EQ(RunText(horse, "RunRaceId", 0), "2024052605020211");
  EXPECT_EQ(RunText(horse, "RunRaceId", 2), "2024010105020211");
  EXPECT_EQ(RunText(horse, "RunDistance", 0), "2400");
  // The going text is the weather code, the turf going and the dirt going: "2", "1", "3".
  EXPECT_EQ(RunText(horse, "RunGoing", 0), "213");
  EXPECT_EQ(RunText(horse, "RunGoing", 1), "113");
  EXPECT_EQ(RunText(horse, "RunGoing", 2), "213");
  EXPECT_EQ(RunText(horse, "RunRaceId", 3), std::string(16, '\0'));  // runs 3..64 stay zero bytes
  EXPECT_EQ(GetSingle(horse, HorseSpeedValueField(0, 6)), 67.5f);
  EXPECT_EQ(GetSingle(horse, HorseSpeedValueField(2, 19)), 79.0f);
  EXPECT_EQ(GetSingle(horse, HorseSpeedValueField(3, 0)), 0.0f);
  EXPECT_EQ(GetSingle(horse, HorseAgariWeightField(1, 23)), 23.0f);
  EXPECT_EQ(horse.Get("BreederName"), std::string(70, 'b'));  // 70 of the 72 bytes
  // The age is the newest run's year less the birth year: 2024 - 2020 gives "04".
  EXPECT_EQ(horse.Get("Barei"), "04");
  EXPECT_EQ(horse.Get("Futanjuryou"), "570");
  EXPECT_EQ(horse.Get("KishuSamples"), "0000074");
  // A field that the run records leave unset is copied as zero bytes.
  EXPECT_EQ(horse.Get("DamSireName"), std::string(36, '\0'));
  EXPECT_EQ(GetSingle(horse, H()["Correction"]), 0.0f);
}

// Eighty runs, all after January 2011: only the newest 65 are kept, as runs 0 to 64.
TEST(PastRuns, EightyRecordsGiveTheNewestSixtyFive) {
  Record horse = Runner();
  std::vector<Record> runs;
  for (int i = 0; i < 80; ++i) {
    // Record i + 1 runs in a month of its own, all after January 2011.
    const int month = i % 12 + 1, year = 2015 + i / 12;
    runs.push_back(ExRun(std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month) + "01",
                         std::to_string(1000 + i)));
  }
  EXPECT_EQ(CompleteHorseRecord(horse, Bytes(runs)), 65);
  EXPECT_EQ(RunText(horse, "RunDistance", 0), "1079");   // record 80
  // Run 64 is the 65th newest: i = 15, distance 1015.
  EXPECT_EQ(RunText(horse, "RunDistance", 64), "1015");  // record 16; records 1..15 are not used
}

// Walking from the newest run back, the 2010 run ends the copy, so only the 2024 and 2011 runs are
// kept.
TEST(PastRuns, StopsAtTheFirstRunBeforeJanuary2011) {
  Record horse = Runner();
  EXPECT_EQ(CompleteHorseRecord(horse, Bytes({ExRun("20101231"), ExRun("20110105"), ExRun("20240526")})), 2);
  EXPECT_EQ(RunText(horse, "RunRaceId", 1).substr(0, 6), "201101");
  EXPECT_EQ(RunText(horse, "RunRaceId", 2), std::string(16, '\0'));
  Record other = Runner();
  Record bad = ExRun("20240526");
  // The newest record's year is not a number, so the copy stops at once and returns 0, even though
  // the older record is good.
  bad.Set("RaceId.Year", "20 4");
  EXPECT_EQ(CompleteHorseRecord(other, Bytes({ExRun("20240101"), bad})), 0);  // not a number: nothing copied
}

// A blank birth year leaves the age as zero bytes rather than a computed number.
TEST(PastRuns, BareiNeedsBothYears) {
  Record horse = Runner();
  Record run = ExRun("20240526");
  run.Set("BirthDate.Year", "    ");
  CompleteHorseRecord(horse, Bytes({run}));
  EXPECT_EQ(horse.Get("Barei"), std::string(2, '\0'));
}

// Build writes a one-race list of kind 2 and the given runner records, then builds the race list;
// the race files are built from the state it leaves.
class RaceFilesOfAWeek : public ::testing::Test {
 protected:
  void Build(const std::vector<std::string>& runners) {
    folder_.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace).bytes()});
    folder_.Write("SETHISWEEKNNEW.dat", runners);
    const FolderIndex race(folder_ / "RACE");
    BuildRaceList(state_, problems_);
    BuildRaceFiles(state_, race, problems_);
  }
  // The race file is named by the 12-character key under RACE.
  std::string RaceFile() const { return folder_.Read("RACE/" + kKey + ".dat"); }
  Record HorseAt(int n) const {
    // Horse n's record starts at byte (n - 1) * 24022, so a horse number picks its slot.
    return Record(H(), RaceFile().substr(static_cast<size_t>(n - 1) * 24022, 24022));
  }
  // The horse's file of `runs`, each made the horse's own.
  void WriteEx(const std::string& pedigree, std::vector<Record> runs) {
    // Each run is given the horse's pedigree number before the file is written under that number.
    for (Record& run : runs) run.Set("PedigreeNo", pedigree);
    ASSERT_TRUE(WriteFileBytes(folder_ / ("UMAGOTOEXTHISWEEKN/" + pedigree + "EX.dat"), Bytes(runs)));
  }

  PredictionFolder folder_;
  PredictionsState state_;
  RunProblems problems_;
};

// Horse numbers 01 to 05 and 07: the file runs to horse 7, and slot 6 is all zero bytes.
TEST_F(RaceFilesOfAWeek, AGapInTheHorseNumbersIsARecordOfZeroBytes) {
  std::vector<std::string> runners;
  // The pedigree number ends in the horse number, so horse 03 is 2020100003.
  for (const char* n : {"01", "02", "03", "04", "05", "07"})
    runners.push_back(RunnerRecord(kRace, n, "20201000" + std::string(n)).bytes());
  Build(runners);
  ASSERT_EQ(RaceFile().size(), 7u * 24022);
  // Bytes 5 * 24022 onward are the sixth slot, the missing horse 06.
  EXPECT_EQ(RaceFile().substr(5 * 24022, 24022), std::string(24022, '\0'));
  EXPECT_EQ(RunText(HorseAt(7), "RunUmaban", 0), "07");
  // No extended-structure file: the records keep the runner step's fields,
  // none is created, and each runner is named.
  EXPECT_EQ(HorseAt(3).bytes(), HorseRecordFromRunner(RunnerRecord(kRace, "03", "2020100003").record()).bytes());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "UMAGOTOEXTHISWEEKN/2020100003EX.dat"));
  // Each runner without an extended-structure file is named as key/horse number.
  EXPECT_EQ(problems_.Items(run_notes::kRunnersWithoutPast),
            (std::vector<std::string>{"202405260511/01", "202405260511/02", "202405260511/03", "202405260511/04",
                                      "202405260511/05", "202405260511/07"}));
}

// Two records for horse 01: the later one's name and pedigree are kept, and the file holds one
// record.
TEST_F(RaceFilesOfAWeek, ALaterRunnerRecordReplacesAnEarlierOne) {
  Build({RunnerRecord(kRace, "01", "2020100001", "まえ").bytes(), RunnerRecord(kRace, "01", "2020100002", "あと").bytes()});
  ASSERT_EQ(RaceFile().size(), 24022u);
  EXPECT_EQ(Cp932ToUtf8(HorseAt(1).Get("HorseName").substr(0, 4)), "あと");
  EXPECT_EQ(RunText(HorseAt(1), "RunPedigreeNo", 0), "2020100002");
}

// Horse numbers 00 and 19 and a pedigree of non-digits are named as key/number/pedigree and not
// written; horse 03 alone is written, so the file runs to three slots.
TEST_F(RaceFilesOfAWeek, RunnersWithBadKeysAreNotWrittenAndNamed) {
  Build({RunnerRecord(kRace, "00", "2020100001").bytes(), RunnerRecord(kRace, "19", "2020100002").bytes(),
         RunnerRecord(kRace, "02", "20201000/.").bytes(), RunnerRecord(kRace, "03", "2020100003").bytes(),
         RunnerRecord("2024052605020212", "01", "2020100004").bytes()});
  EXPECT_EQ(RaceFile().size(), 3u * 24022);
  EXPECT_EQ(problems_.Items(run_notes::kUnwrittenRunners),
            (std::vector<std::string>{kKey + "/00/2020100001", kKey + "/19/2020100002", kKey + "/02/20201000/."}));
}

// The race row takes its weather and going from the last horse that has a run; horse 2's hurdle
// track (52) takes the turf going.
TEST_F(RaceFilesOfAWeek, WeatherAndGoingFromTheLastHorseWithARun) {
  WriteEx("2020100001", {ExRun("20240526")});  // track 23: dirt going
  Record hurdle = ExRun("20240526");
  hurdle.Set("TrackCode", "52");
  WriteEx("2020100002", {hurdle});
  Build({RunnerRecord(kRace, "01", "2020100001").bytes(), RunnerRecord(kRace, "02", "2020100002").bytes(),
         RunnerRecord(kRace, "03", "2020100003").bytes()});
  // Horse 3 has no run and does not rewrite the column; horse 2 (hurdles)
  // takes the turf going.
  EXPECT_EQ(Cp932ToUtf8(state_.RaceInfo[1][kInfoWeatherGoing]), "曇良");
  // Horse 1's run 0 is the run of this race itself, since ExRun's id for 20240526 is kRace.
  EXPECT_EQ(RunText(HorseAt(1), "RunRaceId", 0), kRace);
  CodeTable table;
  ASSERT_TRUE(LoadCodeTable(folder_ / "JRACODE/CodeTable.csv", table));
  // Horse 1's own text uses its dirt track's going, so it differs from the race row's turf going.
  EXPECT_EQ(Cp932ToUtf8(WeatherGoingText(table, HorseAt(1))), "曇重");
}

}  // namespace
}  // namespace konshu
