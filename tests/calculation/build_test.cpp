/*
 * Tests the build of each horse's extended-structure file from its runner records and the week's
 * race, horse and jockey tables. The fixture writes the shared source files into a temporary
 * directory, and each test adds per-horse runner files. Run loads the tables in a fixed order and
 * calls BuildExtendedStructures. Built reads the fixed-length output back as Records for field
 * checks. The add order matters: a later row for the same key replaces an earlier one, which is
 * why the shipped jockey master and the last race row are the ones copied.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calculation/build.h"
#include "common/codec.h"
#include "common/exrecord.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/stats.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;

// Pedigree number of the horse under test; Run is given it as one of the horses to build.
const std::string kHorse = "2019104321";
// Breeding number of kHorse's dam: written as Pedigree[1] in Horse and as the dam in both dam-foal
// index lines.
const std::string kDam = "2010100777";

// A runner of race 2024-05-26, racecourse `venue`, race `raceNo`.
std::string Runner(const std::string& pedigree, const std::string& created, const std::string& venue = "05",
                   const std::string& raceNo = "11", const std::string& jockey = "01126") {
  // The race key fields match Race's fixed values, so a runner finds a race row only when its
  // venue and race number match one. Fields not set here keep the builder's defaults. Text stores
  // the CP932 form, as the HorseName check shows.
  return RecordBuilder::Of("SE", '7')
      .Raw("CreatedDate", created)
      .Raw("RaceId.Year", "2024")
      .Raw("RaceId.MonthDay", "0526")
      .Raw("RaceId.VenueCode", venue)
      .Raw("RaceId.MeetingNo", "02")
      .Raw("RaceId.Nichiji", "12")
      .Raw("RaceId.RaceNo", raceNo)
      .Raw("FrameNo", "3")
      .Raw("Umaban", "05")
      .Raw("PedigreeNo", pedigree)
      .Text("HorseName", "ドウデュースドウデュースドウデュース")  // 18 two-byte characters, 36 bytes
      .Raw("Reserved2", "R")
      .Raw("KishuCode", jockey)
      .Raw("SohaTime", "2213")
      .Raw("Reserved3", "ab1")
      .Raw("Reserved4", "cd2")
      .Raw("Last3F", "345")
      .Raw("TimeDiff", "+005")
      .bytes();
}

// `kind` tells apart rows of the same race. SetUp writes 05/11 as kind '2' and then kind '7', and
// the tests expect the later one to be copied.
std::string Race(const std::string& venue, const std::string& raceNo, char kind, const std::string& tenko) {
  return RecordBuilder::Of("RA", kind)
      .Raw("RaceId.Year", "2024")
      .Raw("RaceId.MonthDay", "0526")
      .Raw("RaceId.VenueCode", venue)
      .Raw("RaceId.MeetingNo", "02")
      .Raw("RaceId.Nichiji", "12")
      .Raw("RaceId.RaceNo", raceNo)
      .Raw("WeekdayCode", "7")
      .Raw("ConditionName", "NOT COPIED")
      .Raw("Distance", "2400")
      .Raw("TrackCode", "11")
      .Raw("MainPrize[0]", "00030000")
      .Raw("AddedPrize[4]", "00000042")
      .Raw("TenkoCode", tenko)
      .Raw("LapTime[24]", "123")
      .Raw("Last3F", "341")
      .Raw("Last4F", "455")
      .Raw("CornerPassing[3].Order", "5,3,(1,2)")
      .bytes();
}

std::string Jockey(const std::string& code, const std::string& birth, const std::string& region) {
  // Built with the jockey-master layout passed in explicitly; the same layout is used in Run to
  // slice the jockey files.
  return RecordBuilder(JockeyMasterLayout(), "KS", '7')
      .Raw("KishuCode", code)
      .Raw("BirthDate", birth)
      .Raw("SexCode", "1")
      .Raw("QualificationCode", "2")
      .Raw("InvitedRegion", region)
      .bytes();
}

std::string Horse(const std::string& pedigree, const std::string& birth) {
  // Slot 0 comes out as the sire, slot 1 as the dam, and slot 3 as AncestorDName. Slot 2 is left
  // unset.
  return RecordBuilder::Of("UM", '7')
      .Raw("PedigreeNo", pedigree)
      .Raw("BirthDate", birth)
      .Raw("Pedigree[0].BreedingNo", "1120000001")
      .Text("Pedigree[0].Name", "ハーツクライ")
      .Raw("Pedigree[1].BreedingNo", kDam)
      .Raw("Pedigree[1].Name", "DAM NAME")
      .Raw("Pedigree[3].Name", "ENTRY FOUR")
      .Raw("InvitedRegion", "REGION")
      .Raw("BreederCode", "00001234")
      .Raw("BreederName", "BREEDER")
      .Raw("Birthplace", "HIDAKA")
      .bytes();
}

// Joins the fixed-length records back to back; an empty list gives an empty string, so Write then
// makes an empty file.
std::string Cat(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return all;
}

class ExtendedStructureBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // OPTION1N holds the shipped jockey master and the dam-foal index, UMAGOTOTHISWEEKN the runner
    // files and UMAGOTOEXTHISWEEKN the built output.
    for (const char* d : {"OPTION1N", "UMAGOTOTHISWEEKN", "UMAGOTOEXTHISWEEKN"}) std::filesystem::create_directories(dir_ / d);
    Write("UMTHISWEEKNNEW.dat", {Horse(kHorse, "20190305")});
    // Race 05/11 appears twice (kind 2, then kind 7) and race 30/04 once.
    Write("RATHISWEEKNNEW.dat", {Race("05", "11", '2', "2"), Race("05", "11", '7', "1"), Race("30", "04", '7', "3")});
    // Jockey 01126 is also in the shipped master with other values; 05339 is only here.
    Write("KSTHISWEEKN.dat", {Jockey("01126", "19790301", "WEEK"), Jockey("05339", "19850101", "WEEKONLY")});
    Write("OPTION1N/KS20190101NEW.dat", {Jockey("01126", "19690318", "SHIPPED")});
    // Each line is a dam number followed by a foal number. kHorse is kDam's second line, so its
    // DamFoalOrder is "02".
    Write("OPTION1N/HNSKOPTION1N.dat", {kDam + "2017100001\r\n", kDam + kHorse + "\r\n"});
  }

  void Write(const std::string& relative, const std::vector<std::string>& records) {
    // A failed ASSERT here returns only from this helper; the test is marked failed but goes on.
    ASSERT_TRUE(WriteFileBytes(dir_.path() / relative, Cat(records)));
  }
  void Runners(const std::string& pedigree, const std::vector<std::string>& records) {
    // One runner file per horse, named by its pedigree number.
    Write("UMAGOTOTHISWEEKN/" + pedigree + ".dat", records);
  }
  // The build from the tables' files as they stand, their records handed
  // over as the step hands them.
  BuildSummary Run(const std::vector<std::string>& horses) {
    // A missing file reads as empty. The file is cut into layout-sized records, and a trailing
    // partial record is skipped: with length 100 and 250 bytes, only offsets 0 and 100 are handed
    // on.
    const auto records = [&](const char* name, const Layout& layout, auto add) {
      const std::string bytes = ReadFileBytes(dir_.path() / name).value_or("");
      const size_t length = static_cast<size_t>(layout.size());
      for (size_t at = 0; at + length <= bytes.size(); at += length) add(std::string_view(bytes).substr(at, length));
    };
    BuildTables tables;
    records("UMTHISWEEKNNEW.dat", HorseMasterLayout(), [&](std::string_view r) { tables.AddHorseMaster(r); });
    records("KSTHISWEEKN.dat", JockeyMasterLayout(), [&](std::string_view r) { tables.AddJockey(r); });
    // Added after the week's jockeys, so for a code in both masters the shipped row replaces the
    // week's.
    records("OPTION1N/KS20190101NEW.dat", JockeyMasterLayout(), [&](std::string_view r) { tables.AddJockey(r); });
    records("RATHISWEEKNNEW.dat", RaceDetailLayout(), [&](std::string_view r) { tables.AddRace(r); });
    // The index is built from the raw text file; a missing file gives an index over an empty
    // string.
    const DamFoalIndex damFoals = DamFoalIndex::Of(ReadFileBytes(dir_.path() / "OPTION1N/HNSKOPTION1N.dat").value_or(""));
    return BuildExtendedStructures(dir_.path(), horses, tables, &damFoals, reporter_);
  }

  std::vector<Record> Built(const std::string& pedigree) {
    std::vector<Record> out;
    // Opened read-only with the extended-structure record length; record numbers start at 1.
    RecordFile f(dir_.path() / "UMAGOTOEXTHISWEEKN" / (pedigree + "EX.dat"), kExtendedStructureLength,
                 RecordFile::Mode::ReadOnly);
    EXPECT_TRUE(f.opened());
    // A partial trailing record would show here as a nonzero remainder.
    EXPECT_EQ(f.SizeBytes() % kExtendedStructureLength, 0);
    for (int64_t n = 1; n <= f.Count(); ++n) out.emplace_back(ExtendedStructureLayout(), *f.Read(n));
    return out;
  }

  TempDir dir_;
  RecordingReporter reporter_;
};

// `pos` is 1-based: pos 509 with width 10 checks string indices 508 to 517.
bool AllBytes(const Record& r, int pos, int width, char c) {
  return r.bytes().substr(static_cast<size_t>(pos - 1), static_cast<size_t>(width)) ==
         std::string(static_cast<size_t>(width), c);
}

TEST_F(ExtendedStructureBuild, CopiesRunnerRaceHorseAndJockeyFields) {
  const std::string first = Runner(kHorse, "20240520", "05", "11");
  // The second runner has jockey 05339, found only in the week's master.
  Runners(kHorse, {first, Runner(kHorse, "20240527", "05", "11", "05339")});
  BuildSummary s = Run({kHorse});
  EXPECT_TRUE(s.failures.empty());
  EXPECT_EQ(s.horsesBuilt, 1);
  std::vector<Record> ex = Built(kHorse);
  ASSERT_EQ(ex.size(), 2u);
  const Record& r = ex[0];

  // Runner fields, in the runner file's order.
  EXPECT_EQ(r.Get("RecordType"), "SE");
  EXPECT_EQ(r.Get("DataKind"), "7");
  EXPECT_EQ(r.Get("CreatedDate"), "20240520");
  EXPECT_EQ(ex[1].Get("CreatedDate"), "20240527");
  // The race id joins year, month-day, venue, meeting, nichiji and race number:
  // 2024+0526+05+02+12+11.
  EXPECT_EQ(r.Get("RaceId"), "2024052605021211");
  EXPECT_EQ(r.Get("PedigreeNo"), kHorse);
  EXPECT_EQ(r.Get("HorseName"), Utf8ToCp932("ドウデュースドウデュースドウデュース"));
  // The runner's Reserved2 to Reserved4 come out under the extended layout's own field names.
  EXPECT_EQ(r.Get("Reserved983"), "R");
  EXPECT_EQ(r.Get("KishuCode"), "01126");
  EXPECT_EQ(r.Get("SohaTime"), "2213");
  EXPECT_EQ(r.Get("Reserved1099"), "ab1");
  EXPECT_EQ(r.Get("Reserved1102"), "cd2");
  EXPECT_EQ(r.Get("Last3F"), "345");
  EXPECT_EQ(r.Get("TimeDiff"), "+005");
  EXPECT_EQ(r.Get("Crlf"), "\r\n");

  // Race fields: the last matching row, the kind 7 record.
  EXPECT_EQ(r.Get("WeekdayCode"), "7");
  // "1" is the kind-7 row's weather code; the kind-2 row has "2".
  EXPECT_EQ(r.Get("TenkoCode"), "1");
  EXPECT_EQ(r.Get("Distance"), "2400");
  EXPECT_EQ(r.Get("TrackCode"), "11");
  EXPECT_EQ(r.Get("RaceMainPrize[0]"), "00030000");
  EXPECT_EQ(r.Get("RaceAddedPrize[4]"), "00000042");
  EXPECT_EQ(r.Get("LapTime[24]"), "123");
  EXPECT_EQ(r.Get("RaceLast3F"), "341");
  EXPECT_EQ(r.Get("RaceLast4F"), "455");
  // The field is wider than the written text, so only its first nine bytes are compared.
  EXPECT_EQ(r.Get("CornerPassing[3].Order").substr(0, 9), "5,3,(1,2)");

  // Horse fields and the dam foal order (the horse is its dam's second foal).
  EXPECT_EQ(r.Get("BirthDate"), "20190305");
  EXPECT_EQ(r.Get("SireBreedingNo"), "1120000001");
  EXPECT_EQ(Cp932ToUtf8(TrimRight(r.Get("SireName"))), "ハーツクライ");
  EXPECT_EQ(r.Get("DamBreedingNo"), kDam);
  EXPECT_EQ(TrimRight(r.Get("AncestorDName")), "ENTRY FOUR");
  EXPECT_EQ(TrimRight(r.Get("BreederName")), "BREEDER");
  EXPECT_EQ(TrimRight(r.Get("Birthplace")), "HIDAKA");
  EXPECT_EQ(r.Get("DamFoalOrder"), "02");

  // Blank and not-set fields as a fresh record has them.
  EXPECT_TRUE(AllBytes(r, 509, 10, ' '));     // DamSireBreedingNo
  EXPECT_TRUE(AllBytes(r, 519, 36, '\0'));    // DamSireName
  EXPECT_TRUE(AllBytes(r, 439, 70, '\0'));    // ancestor block A
  EXPECT_TRUE(AllBytes(r, 825, 1, '\0'));
  EXPECT_TRUE(AllBytes(r, 852, 64, '\0'));
  EXPECT_TRUE(AllBytes(r, 1710, 892, '\0'));  // the calculation area
  EXPECT_TRUE(AllBytes(r, 44, 163, ' '));

  // Jockey fields: the code is in both masters, the shipped one wins.
  EXPECT_EQ(r.Get("KishuBirthDate"), "19690318");
  EXPECT_EQ(TrimRight(r.Get("KishuInvitedRegion")), "SHIPPED");
  EXPECT_EQ(r.Get("KishuSexCode"), "1");
  EXPECT_EQ(r.Get("KishuQualificationCode"), "2");
  // A code in the week's master only.
  EXPECT_EQ(ex[1].Get("KishuBirthDate"), "19850101");
  EXPECT_EQ(TrimRight(ex[1].Get("KishuInvitedRegion")), "WEEKONLY");
}

TEST_F(ExtendedStructureBuild, MissingJockeyRaceOrHorseLeaveTheirPartsBlank) {
  const std::string other = "2019100000";
  // Jockey 99999 is in neither master, and race 05/12 is not in the race table.
  Runners(kHorse, {Runner(kHorse, "20240520", "05", "11", "99999"), Runner(kHorse, "20240521", "05", "12", "01126")});
  Runners(other, {Runner(other, "20240520")});
  BuildSummary s = Run({kHorse, other});
  EXPECT_TRUE(s.failures.empty());

  std::vector<Record> ex = Built(kHorse);
  ASSERT_EQ(ex.size(), 2u);
  // Unknown jockey: jockey part blank, race part filled.
  EXPECT_TRUE(AllBytes(ex[0], 989, 30, ' '));
  EXPECT_EQ(ex[0].Get("Distance"), "2400");
  // Race not in the race table: race and jockey parts blank, though the jockey is known.
  EXPECT_TRUE(AllBytes(ex[1], 1115, 595, ' '));
  EXPECT_TRUE(AllBytes(ex[1], 989, 30, ' '));
  EXPECT_EQ(ex[1].Get("WeekdayCode"), " ");
  EXPECT_EQ(ex[1].Get("KishuCode"), "01126");

  // A horse without a master row: horse part blank; not-set positions stay zero bytes.
  std::vector<Record> ox = Built(other);
  ASSERT_EQ(ox.size(), 1u);
  EXPECT_TRUE(AllBytes(ox[0], 207, 232, ' '));  // birth date to dam's birthplace
  EXPECT_TRUE(AllBytes(ox[0], 729, 36, ' '));   // AncestorDName
  EXPECT_EQ(ox[0].Get("DamFoalOrder"), "  ");
  EXPECT_TRUE(AllBytes(ox[0], 439, 70, '\0'));
  EXPECT_EQ(ox[0].Get("Distance"), "2400");
}

TEST_F(ExtendedStructureBuild, LastHorseMasterRowOfThePedigreeWins) {
  // The row for another pedigree sits between kHorse's two rows and does not stop the later one
  // from winning.
  Write("UMTHISWEEKNNEW.dat", {Horse(kHorse, "20190305"), Horse("2019100000", "20180101"), Horse(kHorse, "20190410")});
  Runners(kHorse, {Runner(kHorse, "20240520")});
  Run({kHorse});
  std::vector<Record> ex = Built(kHorse);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(ex[0].Get("BirthDate"), "20190410");
}

TEST_F(ExtendedStructureBuild, RunAtALocalCourseIsCopiedLikeAnyOther) {
  // Venue 30, race 04 matches SetUp's third race row (weather "3"). The default jockey 01126 takes
  // the shipped master's birth date.
  Runners(kHorse, {Runner(kHorse, "20240520", "30", "04")});
  Run({kHorse});
  std::vector<Record> ex = Built(kHorse);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(ex[0].Get("RaceId.VenueCode"), "30");
  EXPECT_EQ(ex[0].Get("TenkoCode"), "3");
  EXPECT_EQ(ex[0].Get("KishuBirthDate"), "19690318");
}

TEST_F(ExtendedStructureBuild, LastRecordMadeBeforeTheOneAheadIsDropped) {
  // Only the final record is tested: it is dropped when its date is strictly earlier than the
  // record before it. With {0501, 0527, 0520}, 0520 < 0527, so 2 are kept. Equal dates, or a fall
  // between earlier records, keep all.
  const struct {
    const char* what;
    std::vector<std::string> created;
    size_t kept;
  } cases[] = {
      {"dates rising", {"20240501", "20240520", "20240527"}, 3},
      {"last made earlier than the one ahead", {"20240501", "20240527", "20240520"}, 2},
      {"same creation date", {"20240501", "20240527", "20240527"}, 3},
      {"one record", {"20240527"}, 1},
      {"an earlier decrease does not count", {"20240527", "20240501", "20240520"}, 3},
  };
  // Something left in the scratch file must not matter.
  ASSERT_TRUE(WriteFileBytes(dir_.path() / "TEMPORARY", std::string(5000, 'x')));
  // The cases share one fixture directory: each overwrites the runner file and rebuilds, so the
  // output must not keep records from the previous case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> runners;
    for (const std::string& d : c.created) runners.push_back(Runner(kHorse, d));
    Runners(kHorse, runners);
    BuildSummary s = Run({kHorse});
    // The summary counts a drop only for the cases where one record was removed.
    EXPECT_EQ(s.lastRecordsDropped, c.kept < c.created.size() ? 1 : 0);
    std::vector<Record> ex = Built(kHorse);
    ASSERT_EQ(ex.size(), c.kept);
    for (size_t j = 0; j < c.kept; ++j) EXPECT_EQ(ex[j].Get("CreatedDate"), c.created[j]);
  }
}

TEST_F(ExtendedStructureBuild, EmptyRunnerFileGivesEmptyFileAndStaleRecordsGo) {
  // Stale bytes that the build must replace.
  ASSERT_TRUE(WriteFileBytes(dir_.path() / "UMAGOTOEXTHISWEEKN" / (kHorse + "EX.dat"), std::string(2603 * 3, 'z')));
  // An empty runner file must yield a zero-length output file.
  Runners(kHorse, {});
  BuildSummary s = Run({kHorse});
  EXPECT_TRUE(s.failures.empty());
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "UMAGOTOEXTHISWEEKN" / (kHorse + "EX.dat")), 0u);

  // A longer stale file is cut to the records built.
  ASSERT_TRUE(WriteFileBytes(dir_.path() / "UMAGOTOEXTHISWEEKN" / (kHorse + "EX.dat"), std::string(2603 * 3, 'z')));
  Runners(kHorse, {Runner(kHorse, "20240527")});
  Run({kHorse});
  EXPECT_EQ(Built(kHorse).size(), 1u);
}

TEST_F(ExtendedStructureBuild, FailingHorseIsReportedAndTheNextIsBuilt) {
  const std::string blocked = "2019100001";
  // Its extended-structure file cannot be opened: a folder stands in its place.
  std::filesystem::create_directories(dir_.path() / "UMAGOTOEXTHISWEEKN" / (blocked + "EX.dat"));
  Runners(blocked, {Runner(blocked, "20240527")});
  Runners(kHorse, {Runner(kHorse, "20240527")});
  // Three of these names fail. Each failure is reported in input order, prefixed with the name and
  // a colon, and kHorse is still built.
  BuildSummary s = Run({"../../evil", blocked, "20191043", kHorse});
  ASSERT_EQ(s.failures.size(), 3u);
  EXPECT_EQ(s.failures[0].rfind("../../evil:", 0), 0u);
  EXPECT_EQ(s.failures[1].rfind(blocked + ":", 0), 0u);
  EXPECT_EQ(s.failures[2].rfind("20191043:", 0), 0u);
  EXPECT_EQ(s.horsesBuilt, 1);
  EXPECT_EQ(Built(kHorse).size(), 1u);
  // Neither the path-like name nor the short number may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "evilEX.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "UMAGOTOEXTHISWEEKN" / "20191043EX.dat"));
}

TEST_F(ExtendedStructureBuild, ProgressStaysWithinTheBar) {
  // Three horses, no race records: the per-horse value has no race count to divide by.
  Write("RATHISWEEKNNEW.dat", {});
  Write("UMTHISWEEKNNEW.dat", {Horse(kHorse, "20190305"), Horse("2019100000", "20190101")});
  Run({kHorse, "2019100000", "2019100002"});
  std::vector<int64_t> values;
  for (const auto& c : reporter_.calls) {
    if (c.kind != "progress") continue;
    EXPECT_EQ(c.box, "ProgressBar3");
    EXPECT_EQ(c.maximum, 100);
    values.push_back(c.value);
  }
  // Two horse-master rows (50, 100), then one value per horse: with no race
  // records there is nothing to divide by, and the bar shows 0.
  EXPECT_EQ(values, (std::vector<int64_t>{50, 100, 0, 0, 0}));

  // More horses than race records (one): Int(100 x i / 1) is held at 100.
  reporter_.calls.clear();
  Write("RATHISWEEKNNEW.dat", {Race("05", "11", '7', "1")});
  // No horse-master rows, so every progress value comes from the per-horse step.
  Write("UMTHISWEEKNNEW.dat", {});
  Run({kHorse, "2019100000"});
  values.clear();
  for (const auto& c : reporter_.calls)
    if (c.kind == "progress") values.push_back(c.value);
  // With one race record, the first horse gives 100 × 1 / 1 = 100. The second gives 200, which is
  // held at 100.
  EXPECT_EQ(values, (std::vector<int64_t>{100, 100}));
}

}  // namespace
}  // namespace konshu
