/*
 * Tests the factor passes. They check how a code is matched to an item's categories, which runs
 * are left out of the code and category passes, and what the passes over one horse's runs write
 * into each record. They also cover how per-surface weight sets load or get rejected, and the
 * calculation over a week's horse files. Helpers build run records in memory and write weight-set
 * files under OPTION1N in a temporary folder. The HorsePasses fixture writes a turf set before
 * each test and records ProgressBar4 values through its hooks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calculation/passes.h"
#include "common/exrecord.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "support/file_bytes.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordingReporter;
using testing::TempDir;

// ---- Matching a code against the categories of one item --------------------

FactorWeightSet SetWithCodes(int k, std::vector<std::string> codes) {
  // Builds a set in which only item `k` has categories: the given codes, each with count 1 and
  // zero weights.
  FactorWeightSet set;
  const size_t item = static_cast<size_t>(k);
  set.total[item] = static_cast<int>(codes.size());
  // An empty code goes in front as category 0, so the n given codes become categories 1 to n.
  // Every per-category vector then has n+1 entries, for example five for four codes.
  codes.insert(codes.begin(), "");
  set.code[item] = codes;
  set.count[item].assign(codes.size(), 1);
  set.agari[item].assign(codes.size(), 0.0f);
  set.pace[item].assign(codes.size(), 0.0f);
  set.soha[item].assign(codes.size(), 0.0f);
  return set;
}

TEST(MatchItemCategory, ComparesTheWholeFieldTrailingBlanksIncluded) {
  const CategoryMatcher m(SetWithCodes(4, {"56", "56  ", "57  ", "56  "}));
  struct Case {
    std::string code;
    int expected;
  };
  // "56  " occurs as categories 2 and 4 and the result is 2. "56 ", one blank short, matches
  // nothing, so padding must agree to the last character.
  const Case cases[] = {
      {"56  ", 2},                   // the padded code; of two equal codes the first
      {"57  ", 3},
      {"56", 1},                     // only the exact text matches
      {"56 ", 0},
      {"58  ", 0},
      {std::string(4, '\0'), 0},     // a field pass 1 never wrote
      {"    ", 0},                   // a field of a run left out
  };
  for (const Case& c : cases) EXPECT_EQ(MatchItemCategory(m, 4, c.code), c.expected) << "[" << c.code << "]";
  // Item 5 was given no codes, so any code yields category 0.
  EXPECT_EQ(MatchItemCategory(m, 5, "56  "), 0);  // an item without categories
}

TEST(MatchItemCategory, ItemTwoTriesTheFirstFiveCharactersWithASix) {
  const std::vector<std::string> codes = {"51102A     ", "61102X     ", "61102A     ", "61103A     "};
  const CategoryMatcher m2(SetWithCodes(2, codes));
  // For item 2 the second try builds "6" plus characters 2 to 5 of the code and compares it with
  // the first five characters of each category. "51102B" becomes "61102", which meets "61102X" (2)
  // before "61102A" (3). "A1103" becomes "61103" (4). "51104A" becomes "61104", which has no
  // category.
  EXPECT_EQ(MatchItemCategory(m2, 2, "61102A     "), 3);  // an exact match comes first
  EXPECT_EQ(MatchItemCategory(m2, 2, "51102B     "), 2);  // "6" + "1102": the first such category
  EXPECT_EQ(MatchItemCategory(m2, 2, "A1103      "), 4);
  EXPECT_EQ(MatchItemCategory(m2, 2, "51104A     "), 0);
  // No other item has the second try.
  const CategoryMatcher m22(SetWithCodes(22, {"61102"}));
  EXPECT_EQ(MatchItemCategory(m22, 22, "51102"), 0);
}

// ---- Which runs take part ----------------------------------------------------

Record MakeRun(const std::string& date, const std::string& venue, const std::string& track) {
  // A turf-or-other run of 2024-style date parts, 1600 m, run time "1345" (1 min 34.5 s) and last
  // 3F "345" (34.5 s). The speed texts checked later follow from these.
  Record run = NewExtendedStructureRecord();
  run.Set("RecordType", "SE");
  run.Set("DataKind", "7");
  run.Set("CreatedDate", date);
  run.Set("RaceId.Year", date.substr(0, 4));
  run.Set("RaceId.MonthDay", date.substr(4, 4));
  run.Set("RaceId.VenueCode", venue);
  run.Set("RaceId.MeetingNo", "01");
  run.Set("RaceId.Nichiji", "01");
  run.Set("RaceId.RaceNo", "01");
  run.Set("Umaban", "01");
  run.Set("PedigreeNo", "2019100001");
  run.Set("TrackCode", track);
  run.Set("Distance", "1600");
  run.Set("SohaTime", "1345");
  run.Set("Last3F", "345");
  run.Set("AbnormalityCode", "0");
  return run;
}

TEST(LeftOutRuns, DateCourseAndTrackDecideEachPass) {
  struct Case {
    const char* date;
    const char* venue;
    const char* track;
    bool outOfCodes;
    bool outOfCategories;
    std::optional<Surface> surface;
  };
  // Before 2016, venue 11 and venue 30 are out of both passes, while venues 01, 05 and 10 take
  // part. The surface depends on the track alone, since the 2015 run still reads as turf. Tracks
  // 30 and 45 get codes but no categories. Tracks 09, 60 and blanks are out of both.
  const Case cases[] = {
      {"20240105", "05", "11", false, false, Surface::Turf},
      {"20160101", "01", "22", false, false, Surface::Turf},
      {"20151231", "05", "11", true, true, Surface::Turf},    // before 2016
      {"20240105", "10", "23", false, false, Surface::Dirt},
      {"20240105", "30", "24", true, true, Surface::Dirt},    // a local course
      {"20240105", "11", "11", true, true, Surface::Turf},
      {"20240105", "05", "29", false, false, Surface::Dirt},
      {"20240105", "05", "30", false, true, std::nullopt},    // codes, but no surface
      {"20240105", "05", "45", false, true, std::nullopt},
      {"20240105", "05", "50", false, false, Surface::Jumps},
      {"20240105", "05", "59", false, false, Surface::Jumps},
      {"20240105", "05", "60", true, true, std::nullopt},
      {"20240105", "05", "09", true, true, std::nullopt},
      {"20240105", "05", "  ", true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const Record run = MakeRun(c.date, c.venue, c.track);
    SCOPED_TRACE(std::string(c.date) + " course " + c.venue + " track " + c.track);
    EXPECT_EQ(LeftOutOfCodes(run), c.outOfCodes);
    EXPECT_EQ(LeftOutOfCategories(run), c.outOfCategories);
    EXPECT_EQ(RunSurface(run), c.surface);
  }
}

// ---- The three passes over one horse ------------------------------------------

struct Category {
  // One category of item 1: its code, its count and its three weights.
  std::string code;
  int count;
  float agari, pace, soha;
};

// Writes a surface's set under `folder`/OPTION1N: item 1 has `item1`, every
// other item no categories. `categoryName` is the file name of the codes.
void WriteSet(const std::filesystem::path& folder, Surface surface, const std::vector<Category>& item1,
              const std::string& categoryName = "") {
  const std::string stem(SurfaceStem(surface));
  const std::filesystem::path dir = folder / "OPTION1N";
  std::filesystem::create_directories(dir);
  std::string totals = std::to_string(item1.size());
  // The totals line gives item 1's category count, then a zero for each of items 2 to 30.
  for (int k = 2; k <= 30; ++k) totals += ",0";
  std::string codes, counts, agari, pace, soha;
  for (const Category& c : item1) {
    // Each file holds one CRLF-ended line per category, in category order. Codes are quoted.
    codes += "\"" + c.code + "\"\r\n";
    counts += std::to_string(c.count) + "\r\n";
    agari += std::to_string(c.agari) + "\r\n";
    pace += std::to_string(c.pace) + "\r\n";
    soha += std::to_string(c.soha) + "\r\n";
  }
  const std::string tag = "201901N2025.dat";
  ASSERT_TRUE(WriteFileBytes(dir / ("QA1" + stem + "TotalData" + tag), totals + "\r\n"));
  // A given `categoryName` replaces the usual codes file name, so a test can write it in another
  // letter case.
  ASSERT_TRUE(WriteFileBytes(dir / (categoryName.empty() ? stem + "ItemCategory" + tag : categoryName), codes));
  ASSERT_TRUE(WriteFileBytes(dir / (stem + "ItemCategoryCount" + tag), counts));
  ASSERT_TRUE(WriteFileBytes(dir / ("QA1" + stem + "SohaWeightData" + tag), soha));
  // A jumps set gets no agari or pace weight files.
  if (surface != Surface::Jumps) {
    ASSERT_TRUE(WriteFileBytes(dir / ("QA1" + stem + "AgariWeightData" + tag), agari));
    ASSERT_TRUE(WriteFileBytes(dir / ("QA1" + stem + "PaceWeightData" + tag), pace));
  }
}

// Item 1: category 1 for 2023 runs (and for runs that match nothing),
// category 2 for 2024 runs.
const std::vector<Category> kYears = {{"2023     ", 10, 57.0f, 58.0f, 56.0f}, {"2024     ", 10, 60.0f, 61.0f, 59.0f}};

// Keeps only ProgressBar4 values, which the passes report per computed run.
struct RecordingHooks : HorsePassHooks {
  std::vector<int> progress4;
  void Progress(std::string_view bar, int value) override {
    if (bar == "ProgressBar4") progress4.push_back(value);
  }
};

class HorsePasses : public ::testing::Test {
 protected:
  void SetUp() override { WriteSet(dir_.path(), Surface::Turf, kYears); }

  std::vector<Record> Runs(int n) {
    std::vector<Record> runs;
    // Run j is dated 2024-01-j at venue 05 on track 11, so every run is a turf run that takes
    // part. Two digits keep the date eight characters long.
    for (int j = 1; j <= n; ++j) runs.push_back(MakeRun("202401" + std::string(j < 10 ? "0" : "") + std::to_string(j), "05", "11"));
    return runs;
  }
  int Calculate(std::vector<Record>& runs) {
    // The sets are loaded afresh from the temp folder on every call.
    SurfaceSets sets(dir_.path());
    return CalculateHorseFactors(runs, FactorItemContext{}, sets, hooks_);
  }

  TempDir dir_;
  RecordingHooks hooks_;
};

void ExpectComputed(const Record& run) {
  // The speed texts fit km/h with five decimals. 600 m in 34.5 s gives 62.60869, and the
  // category-2 base weight 59 gives "5900000".
  EXPECT_EQ(GetSpeedText(run, 0), "6260869");  // last 3F in 34.5 s
  EXPECT_EQ(GetFactorCode(run, 1), "2024     ");
  // Item 1's code "2024     " matches category 2. Item 2 has no categories and gets 0.
  EXPECT_EQ(GetCategoryIndexText(run, 1), "2   ");
  EXPECT_EQ(GetCategoryIndexText(run, 2), "0   ");
  EXPECT_EQ(GetSpeedValue(run, 5), 59.0f);
  EXPECT_EQ(GetSpeedText(run, 5), "5900000");
}

TEST_F(HorsePasses, ThreeRunsAreAllComputed) {
  std::vector<Record> runs = Runs(3);
  EXPECT_EQ(Calculate(runs), 3);
  for (const Record& run : runs) ExpectComputed(run);
}

TEST_F(HorsePasses, TenRunsGetCodesForTheLastFourAndPredictionsForAll) {
  std::vector<Record> runs = Runs(10);
  // Of ten runs only the last four get codes and are counted in the return value. The first six
  // still get predicted speeds.
  EXPECT_EQ(Calculate(runs), 4);
  for (int j = 1; j <= 6; ++j) {
    SCOPED_TRACE("record " + std::to_string(j));
    const Record& run = runs[static_cast<size_t>(j - 1)];
    EXPECT_EQ(GetFactorCode(run, 1), std::string(9, '\0'));  // as the build left it
    EXPECT_EQ(GetSpeedText(run, 0), std::string(7, '\0'));
    EXPECT_EQ(GetCategoryIndexText(run, 1), "0   ");
    // Category 0 everywhere: item 1's category-1 weights.
    EXPECT_EQ(GetSpeedValue(run, 3), 57.0f);
    EXPECT_EQ(GetSpeedValue(run, 4), 58.0f);
    EXPECT_EQ(GetSpeedValue(run, 5), 56.0f);
    EXPECT_EQ(GetSpeedValue(run, 2), 0.0f);
  }
  for (int j = 7; j <= 10; ++j) {
    SCOPED_TRACE("record " + std::to_string(j));
    ExpectComputed(runs[static_cast<size_t>(j - 1)]);
  }
  // Each computed run j of n reports j*100/n, so runs 7 to 10 of 10 give 70 to 100.
  EXPECT_EQ(hooks_.progress4, (std::vector<int>{70, 80, 90, 100}));
}

TEST_F(HorsePasses, RunsBefore2016OrAtALocalCourseAreLeftOutOfEveryPass) {
  std::vector<Record> runs = Runs(10);
  runs[7] = MakeRun("20240108", "30", "11");  // record 8: a local course
  runs[8] = MakeRun("20151231", "05", "11");  // record 9: before 2016
  // Among the last four runs, 8 and 9 are left out, so only 7 and 10 count. Record 8, left out for
  // its course, still reports 80.
  EXPECT_EQ(Calculate(runs), 2);
  for (int j : {8, 9}) {
    SCOPED_TRACE("record " + std::to_string(j));
    const Record& run = runs[static_cast<size_t>(j - 1)];
    // Left-out runs get blanks in speed texts 0 to 2 and 6 to 9. They also get blanks as wide as
    // each factor code and in every category index, and zero weights. Speed text 10 keeps its zero
    // bytes.
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(GetSpeedText(run, i), "       ");
    for (int k = 1; k <= 30; ++k) {
      EXPECT_EQ(GetFactorCode(run, k), std::string(static_cast<size_t>(FactorCodeWidth(k)), ' ')) << "F" << k;
      EXPECT_EQ(GetCategoryIndexText(run, k), "    ") << "FC" << k;
      EXPECT_EQ(GetWeight(run, WeightKind::Agari, k), 0.0f);
      EXPECT_EQ(GetWeight(run, WeightKind::Soha, k), 0.0f);
    }
    for (int i = 6; i <= 9; ++i) EXPECT_EQ(GetSpeedText(run, i), "       ");
    EXPECT_EQ(GetSpeedText(run, 10), std::string(7, '\0'));
    // Predicted speeds and speed values stay as the build wrote them.
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(GetSpeedText(run, i), std::string(7, '\0'));
    for (int s = 0; s <= 12; ++s) EXPECT_EQ(GetSpeedValue(run, s), 0.0f);
  }
  ExpectComputed(runs[9]);
  // No progress after the run left out for its date.
  EXPECT_EQ(hooks_.progress4, (std::vector<int>{70, 80, 100}));
}

TEST_F(HorsePasses, ATrackWithoutSurfaceGetsCodesButNoCategories) {
  std::vector<Record> runs = Runs(2);
  runs[1] = MakeRun("20240102", "05", "45");
  // Track 45 has no surface. The run counts and gets item 1's code, but no category index and a
  // blank speed text 6.
  EXPECT_EQ(Calculate(runs), 2);
  EXPECT_EQ(GetFactorCode(runs[1], 1), "2024     ");
  EXPECT_EQ(GetCategoryIndexText(runs[1], 1), "    ");
  EXPECT_EQ(GetSpeedText(runs[1], 6), "       ");
}

TEST(SurfaceSetsTest, DirtRunsMatchTheDirtCategoriesWhateverTheFileNameCase) {
  TempDir dir;
  WriteSet(dir.path(), Surface::Turf, kYears);
  // The dirt codes file is named in upper case. The run on track 24 still reads it as category 1
  // and takes its soha weight of 49.
  WriteSet(dir.path(), Surface::Dirt, {{"2024     ", 10, 50.0f, 51.0f, 49.0f}}, "DIRTItemCategory201901N2025.dat");
  std::vector<Record> runs = {MakeRun("20240106", "05", "11"), MakeRun("20240113", "05", "24")};
  SurfaceSets sets(dir.path());
  RecordingHooks hooks;
  CalculateHorseFactors(runs, FactorItemContext{}, sets, hooks);
  EXPECT_EQ(GetCategoryIndexText(runs[1], 1), "1   ");
  EXPECT_EQ(GetSpeedValue(runs[1], 5), 49.0f);
  EXPECT_EQ(GetSpeedValue(runs[0], 5), 59.0f);  // the turf run keeps the turf set
  EXPECT_TRUE(sets.Faults().empty());
}

TEST(SurfaceSetsTest, ASetTheCalculationCannotComputeWithIsNamedAndNotUsed) {
  TempDir dir;
  // Item 1's base speed of 1e20 km/h would give no predicted speed text.
  WriteSet(dir.path(), Surface::Turf, {{"2023     ", 10, 57.0f, 58.0f, 1e20f}});
  SurfaceSets sets(dir.path());
  // A weight out of range rejects the whole turf set. Get then returns null instead of handing out
  // a partial set.
  EXPECT_EQ(sets.Get(Surface::Turf), nullptr);
  ASSERT_EQ(sets.Faults().size(), 1u);
  // The fault names the soha weight file relative to the folder. In Japanese it says item 1's
  // category-1 weight is out of range, and it gives the value.
  EXPECT_EQ(sets.Faults()[0], "OPTION1N/QA1SibaSohaWeightData201901N2025.dat: 項目1の区分1のウエイトが範囲外です: 1e+20");
}

// ---- The calculation over the week's horses -----------------------------------

// The file of the horse `p`, each run made the horse's own.
void WriteHorse(const std::filesystem::path& folder, const std::string& p, std::vector<Record> runs) {
  std::filesystem::create_directories(folder / "UMAGOTOEXTHISWEEKN");
  // The file is opened with fixed-length records of kExtendedStructureLength bytes, in the folder
  // created above.
  RecordFile file(ResolveInFolder(folder, ExtendedStructureFileName(p)), kExtendedStructureLength);
  for (size_t j = 0; j < runs.size(); ++j) {
    runs[j].Set("RecordType", "SE");
    runs[j].Set("PedigreeNo", p);
    // Record numbers start at 1. Each run is re-marked as an SE record of horse `p`, so the file
    // passes the owner check.
    ASSERT_TRUE(file.Write(static_cast<int64_t>(j + 1), runs[j].bytes()));
  }
}

TEST(CalculateFactorsTest, AFailingHorseIsReportedAndTheNextIsComputed) {
  TempDir dir;
  WriteSet(dir.path(), Surface::Turf, kYears);  // no jump set
  WriteHorse(dir.path(), "2019100001", {MakeRun("20240106", "05", "11"), MakeRun("20240113", "05", "51")});
  WriteHorse(dir.path(), "2019100002", {MakeRun("20240106", "05", "11"), MakeRun("20240113", "05", "12")});
  RecordingReporter reporter;
  const FactorSummary s =
      CalculateFactors(dir.path(), {"2019100001", "20191X0003", "2019100002"}, FactorInputs{}, reporter);

  EXPECT_EQ(s.horses, 3);
  // Both failing horses are named, and the third is still computed.
  EXPECT_EQ(s.failedHorses, (std::vector<std::string>{"2019100001", "20191X0003"}));
  ASSERT_EQ(s.failedFiles.size(), 2u);
  EXPECT_EQ(s.failedFiles[0], ExtendedStructureFileName("2019100001"));
  EXPECT_FALSE(s.weightFaults.empty());
  EXPECT_EQ(s.records, 4);

  RecordFile file(ResolveInFolder(dir.path(), ExtendedStructureFileName("2019100002")), kExtendedStructureLength,
                  RecordFile::Mode::ReadOnly);
  ASSERT_EQ(file.Count(), 2);
  const Record last(ExtendedStructureLayout(), *file.Read(2));
  // The last run takes the 2024 soha weight, 59. Speed text 2 is 1600 m in 94.5 s, that is
  // 60.95238 km/h.
  EXPECT_EQ(GetSpeedValue(last, 6), 59.0f);
  EXPECT_EQ(GetSpeedText(last, 2), "6095238");  // 1600 m in 94.5 s

  std::vector<int64_t> bar3;
  for (const auto& c : reporter.calls)
    if (c.kind == "progress" && c.box == "ProgressBar3") bar3.push_back(c.value);
  // ProgressBar3 advances once per horse, failed ones included: 100/3, 200/3 and 300/3 truncate to
  // 33, 66 and 100.
  EXPECT_EQ(bar3, (std::vector<int64_t>{33, 66, 100}));
}

// A horse file of zero bytes, or holding another horse's runs, is named and
// stays as it was; the next horse is computed.
TEST(CalculateFactorsTest, AHorseFileOfRecordsNotTheHorsesIsNamedAndKept) {
  TempDir dir;
  WriteSet(dir.path(), Surface::Turf, kYears);
  WriteHorse(dir.path(), "2019100002", {MakeRun("20240106", "05", "11"), MakeRun("20240113", "05", "12")});
  // Two records' worth of zero bytes hold no valid record type.
  const std::string zeros(2 * kExtendedStructureLength, '\0');
  ASSERT_TRUE(WriteFileBytes(ResolveInFolder(dir.path(), ExtendedStructureFileName("2019100001")), zeros));
  const std::string other = *ReadFileBytes(ResolveInFolder(dir.path(), ExtendedStructureFileName("2019100002")));
  // Horse 3's file is a byte copy of horse 2's, so its records carry another pedigree number.
  ASSERT_TRUE(WriteFileBytes(ResolveInFolder(dir.path(), ExtendedStructureFileName("2019100003")), other));
  RecordingReporter reporter;
  const FactorSummary s =
      CalculateFactors(dir.path(), {"2019100001", "2019100003", "2019100002"}, FactorInputs{}, reporter);
  EXPECT_EQ(s.failedHorses, (std::vector<std::string>{"2019100001", "2019100003"}));
  // In Japanese, the messages say the file cannot be read, because of records of another type and
  // records of another owner respectively.
  EXPECT_EQ(s.failures, (std::vector<std::string>{
                            ExtendedStructureFileName("2019100001") + ": ファイルを読めません（種別の違うレコードがあります）",
                            ExtendedStructureFileName("2019100003") + ": ファイルを読めません（持ち主の違うレコードがあります）"}));
  // Rejected files are left byte for byte as they were.
  EXPECT_EQ(ReadFileBytes(ResolveInFolder(dir.path(), ExtendedStructureFileName("2019100001"))), zeros);
  EXPECT_EQ(ReadFileBytes(ResolveInFolder(dir.path(), ExtendedStructureFileName("2019100003"))), other);
  // Only horse 2's two runs count as records.
  EXPECT_EQ(s.records, 2);
}

}  // namespace
}  // namespace konshu
