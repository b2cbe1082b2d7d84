#include "acquisition/structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "support/exchange_call.h"
#include "support/file_size_limit.h"
#include "support/folder_contents.h"
#include "support/io_faults.h"
#include "support/open_error.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;

// The partition scheme written out literally, recursion on both halves in
// the stated order: the reference for which duplicate ends up last.
void LiteralQuickSortUp(std::vector<std::string>& k, std::vector<int64_t>& x, int64_t lo, int64_t hi) {
  const std::string pivot = k[static_cast<size_t>((lo + hi) / 2)];
  int64_t i = lo, j = hi;
  for (;;) {
    while (k[static_cast<size_t>(i)] < pivot) ++i;
    while (k[static_cast<size_t>(j)] > pivot) --j;
    if (i >= j) break;
    std::swap(k[static_cast<size_t>(i)], k[static_cast<size_t>(j)]);
    std::swap(x[static_cast<size_t>(i)], x[static_cast<size_t>(j)]);
    ++i;
    --j;
  }
  if (lo < i - 1) LiteralQuickSortUp(k, x, lo, i - 1);
  if (hi > j + 1) LiteralQuickSortUp(k, x, j + 1, hi);
}

TEST(QuickSortUp, LeavesDuplicatesInTheSchemesOrder) {
  // Worked by hand through the partition steps; element 0 is the unused slot.
  struct Case {
    std::vector<std::string> keys;
    std::vector<int64_t> expectedIndex;
  };
  const std::vector<Case> cases = {
      {{"", "A", "A"}, {0, 2, 1}},
      {{"", "A", "A", "A"}, {0, 3, 2, 1}},
      {{"", "B", "A", "B"}, {0, 2, 3, 1}},
      {{"", "A", "B", "A", "B"}, {0, 3, 1, 4, 2}},
      {{"", "Z"}, {0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys = c.keys;
    std::vector<int64_t> index(keys.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int64_t>(i);
    QuickSortUp(keys, index, 1, static_cast<int64_t>(keys.size()) - 1);
    EXPECT_EQ(index, c.expectedIndex) << c.keys.size();
    EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end()));
  }
}

TEST(QuickSortUp, MatchesTheLiteralSchemeOnManyDuplicates) {
  std::mt19937 rng(20240608);
  for (int round = 0; round < 50; ++round) {
    const size_t n = 1 + rng() % 400;
    std::vector<std::string> keys(n + 1);
    std::vector<int64_t> index(n + 1);
    for (size_t i = 1; i <= n; ++i) {
      keys[i] = std::string(1, static_cast<char>('A' + rng() % (1 + round % 7)));  // few distinct keys
      index[i] = static_cast<int64_t>(i);
    }
    std::vector<std::string> refKeys = keys;
    std::vector<int64_t> refIndex = index;
    LiteralQuickSortUp(refKeys, refIndex, 1, static_cast<int64_t>(n));
    QuickSortUp(keys, index, 1, static_cast<int64_t>(n));
    ASSERT_EQ(index, refIndex) << "round " << round;
    ASSERT_EQ(keys, refKeys);
  }
  // Already sorted input of distinct keys, the usual shape of a week's files.
  std::vector<std::string> keys(1);
  std::vector<int64_t> index(1);
  for (int i = 1; i <= 5000; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%05d", i);
    keys.push_back(buf);
    index.push_back(i);
  }
  QuickSortUp(keys, index, 1, 5000);
  EXPECT_EQ(index[1], 1);
  EXPECT_EQ(index[5000], 5000);
}

// ---- files ----

std::string Race(char kind, std::string_view date, std::string_view venue, std::string_view raceNo,
                 std::string_view mark) {
  return RecordBuilder::Of("RA", kind)
      .Raw("CreatedDate", "20240607")
      .Raw("RaceId.Year", date.substr(0, 4))
      .Raw("RaceId.MonthDay", date.substr(4, 4))
      .Raw("RaceId.VenueCode", venue)
      .Raw("RaceId.MeetingNo", "03")
      .Raw("RaceId.Nichiji", "01")
      .Raw("RaceId.RaceNo", raceNo)
      .Raw("RaceName", mark)
      .bytes();
}

struct Run {
  char kind;
  std::string made;  // make date yyyymmdd
  std::string date;  // race date yyyymmdd
  std::string venue;
  std::string raceNo;
  std::string umaban;
  std::string horse;  // pedigree number
  std::string mark = "";
};

std::string Runner(const Run& r) {
  return RecordBuilder::Of("SE", r.kind)
      .Raw("CreatedDate", r.made)
      .Raw("RaceId.Year", r.date.substr(0, 4))
      .Raw("RaceId.MonthDay", r.date.substr(4, 4))
      .Raw("RaceId.VenueCode", r.venue)
      .Raw("RaceId.MeetingNo", "03")
      .Raw("RaceId.Nichiji", "01")
      .Raw("RaceId.RaceNo", r.raceNo)
      .Raw("Umaban", r.umaban)
      .Raw("PedigreeNo", r.horse)
      .Raw("HorseName", r.mark)
      .bytes();
}

std::string Master(std::string_view horse, std::string_view dam) {
  return RecordBuilder::Of("UM", '1').Raw("PedigreeNo", horse).Raw("Pedigree[1].BreedingNo", dam).bytes();
}

std::string Join(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r;
  return s;
}

class StructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFolder::Set(dir.path());
    std::filesystem::create_directories(dir / "UMAGOTOTHISWEEKN");
    // A week has races, runners and horses; the tests that are about them
    // put their own.
    Put("RATHISWEEKN.dat", {Race('2', "20240609", "05", "11", "default")});
    Put("SETHISWEEKN.dat", {Runner({'2', "20240607", "20240609", "05", "11", "01", "2000100001", "default"})});
    Put("UMTHISWEEKN.dat", {Master("2000100001", "1990100001")});
  }

  void Put(const std::string& name, const std::vector<std::string>& records) {
    ASSERT_TRUE(WriteFileBytes(dir / name, Join(records)));
  }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(dir / name).value_or("<missing>"); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

  // A field of each record of a file, in order.
  std::vector<std::string> Column(const std::string& name, const Layout& layout, std::string_view field) const {
    std::vector<std::string> out;
    const std::string bytes = Bytes(name);
    const size_t len = static_cast<size_t>(layout.size());
    EXPECT_EQ(bytes.size() % len, 0u) << name;
    for (size_t at = 0; at + len <= bytes.size(); at += len) {
      Record r(layout, std::string_view(bytes).substr(at, len));
      std::string v = r.Get(field);
      v.erase(v.find_last_not_of(' ') + 1);
      out.push_back(v);
    }
    return out;
  }
  std::vector<std::string> RaceMarks(const std::string& name) const {
    return Column(name, RaceDetailLayout(), "RaceName");
  }
  std::vector<std::string> RunnerMarks(const std::string& name) const {
    return Column(name, RaceRunnerLayout(), "HorseName");
  }

  StructureResult RunStep() { return RunStructureProcessing(reporter); }

  TempDir dir;
  RecordingReporter reporter;
};

TEST_F(StructureTest, RaceRecordsSortedByDateKindVenueRaceKeepingOnePerKey) {
  Put("RATHISWEEKN.dat", {
                             Race('7', "20240608", "05", "01", "a"),
                             Race('2', "20240609", "05", "01", "b"),
                             Race('7', "20240608", "05", "01", "c"),  // same key as "a"
                             Race('9', "20240609", "06", "11", "d"),  // cancelled, last date
                             Race('7', "20240609", "05", "01", "e"),  // the same race as "b", results
                             Race('2', "20240608", "06", "12", "f"),
                         });
  RunStep();
  // Of "a" and "c" the scheme leaves "a" last in its group, so "a" remains.
  const std::vector<std::string> expected = {"f", "a", "b", "e", "d"};
  EXPECT_EQ(RaceMarks("RATHISWEEKNNEW.dat"), expected);
  EXPECT_EQ(Bytes("RATHISWEEKNNEWd.dat"), Bytes("RATHISWEEKNNEW.dat"));
  EXPECT_EQ(RaceMarks("RATHISWEEKN.dat").size(), 6u);  // the input stays as it was
}

TEST_F(StructureTest, EntriesListsLeaveTheRunnerFileAndEverySortedFile) {
  const std::string h = "2019100001";
  Put("SETHISWEEKN.dat", {
                             Runner({'1', "20240605", "20240609", "05", "11", "00", h, "entry"}),
                             Runner({'2', "20240607", "20240609", "05", "11", "03", h, "card"}),
                             Runner({'7', "20240520", "20240519", "08", "02", "05", h, "past"}),
                             Runner({'2', "20240607", "20240609", "05", "11", "03", h, "card-again"}),
                         });
  Put("UMTHISWEEKN.dat", {Master(h, "1234500001")});
  // Left behind by another step: another record length, more bytes than the kept runners.
  ASSERT_TRUE(WriteFileBytes(dir / "TEMPORARY", std::string(5000, 'T')));

  RunStep();

  EXPECT_EQ(RunnerMarks("SETHISWEEKN.dat"), (std::vector<std::string>{"card", "past", "card-again"}));
  EXPECT_FALSE(Exists("TEMPORARY"));
  // Sorted: 20240519 before 20240609; of the two identical keys the earlier record remains.
  const std::vector<std::string> sorted = {"past", "card"};
  EXPECT_EQ(RunnerMarks("SETHISWEEKNNEW.dat"), sorted);
  EXPECT_EQ(Bytes("SETHISWEEKNNEWd.dat"), Bytes("SETHISWEEKNNEW.dat"));
  EXPECT_EQ(RunnerMarks("UMAGOTOTHISWEEKN/" + h + ".dat"), sorted);
}

// Run again over last run's files (Sunday morning): the same week gives
// the same bytes, and no temporary is left.
TEST_F(StructureTest, ARunAgainOverLastRunsFilesGivesTheSameBytes) {
  const std::string h = "2019100002";
  const std::vector<std::string> runners = {
      Runner({'7', "20240520", "20240519", "08", "02", "05", h, "past"}),
      Runner({'2', "20240607", "20240609", "05", "11", "03", h, "card"}),
  };
  Put("RATHISWEEKN.dat", {Race('2', "20240609", "05", "11", "race")});
  Put("SETHISWEEKN.dat", runners);
  Put("UMTHISWEEKN.dat", {Master(h, "1234500002")});
  ASSERT_EQ(RunStep().closing.Text(), "構造体処理終了  1");
  const std::map<std::string, std::string> first = testing::FolderContents(dir.path());

  // Friday's entry list came in again: the runner file loses it while the
  // records it maps are sorted and spread to the horse files.
  std::vector<std::string> withEntry = runners;
  withEntry.push_back(Runner({'1', "20240605", "20240609", "05", "11", "00", h, "entry"}));
  Put("SETHISWEEKN.dat", withEntry);
  EXPECT_EQ(RunStep().closing.Text(), "構造体処理終了  1");

  EXPECT_EQ(testing::FolderContents(dir.path()), first);
}

TEST_F(StructureTest, RunnerKeyOrdersByHorseNumberThenPedigreeNumber) {
  Put("SETHISWEEKN.dat", {
                             Runner({'2', "20240607", "20240609", "05", "11", "10", "2019100002", "u10"}),
                             Runner({'2', "20240607", "20240609", "05", "11", "02", "2019100009", "u02-9"}),
                             Runner({'2', "20240607", "20240609", "05", "11", "02", "2019100001", "u02-1"}),
                             Runner({'2', "20240607", "20240609", "05", "10", "16", "2019100003", "r10"}),
                         });
  RunStep();
  EXPECT_EQ(RunnerMarks("SETHISWEEKNNEW.dat"), (std::vector<std::string>{"r10", "u02-1", "u02-9", "u10"}));
}

TEST_F(StructureTest, MastersAndListsHoldEachNumberOnceInOrder) {
  Put("UMTHISWEEKN.dat", {
                             Master("2020100003", "1999100070"),
                             Master("2020100001", "1999100050"),
                             Master("2020100003", "1999100070"),  // the same horse twice
                             Master("2020100002", "1999100050"),  // a sister: the same dam
                         });
  const StructureResult result = RunStep();

  EXPECT_EQ(Bytes("KETTONUMTHISWEEKN.dat"), "\"2020100001\"\r\n\"2020100002\"\r\n\"2020100003\"\r\n");
  EXPECT_EQ(Bytes("HAHAHANNUMTHISWEEKN.dat"), "\"1999100050\"\r\n\"1999100070\"\r\n");
  EXPECT_EQ(Column("UMTHISWEEKNNEW.dat", HorseMasterLayout(), "PedigreeNo"),
            (std::vector<std::string>{"2020100001", "2020100002", "2020100003"}));
  // The count is of the master file's records, duplicates included.
  EXPECT_EQ(result.closing.Text(), "構造体処理終了  4");
  EXPECT_EQ(reporter.LastStatus("Text4"), "構造体処理終了  4");
  EXPECT_EQ(result.note, "中止処理を選択した場合、中止処理終了が出ますので暫くお待ち下さい。");
}

TEST_F(StructureTest, HorseFilesTakeTheLatestRecordOfEachRace) {
  const std::string h = "2021100001";
  Put("UMTHISWEEKN.dat", {Master(h, "2010100001"), Master("2021100002", "2010100002")});
  Put("SETHISWEEKN.dat", {
                             Runner({'7', "20240610", "20240609", "05", "11", "03", h, "monday"}),
                             Runner({'3', "20240605", "20240609", "05", "11", "03", h, "older"}),
                             Runner({'2', "20240607", "20240609", "05", "11", "03", h, "friday"}),
                             Runner({'7', "20240415", "20240414", "09", "04", "07", h, "april"}),
                             // A runner whose horse has no master record.
                             Runner({'7', "20240610", "20240609", "05", "11", "04", "2021109999", "stray"}),
                         });
  // An old file of the horse without runners is emptied.
  ASSERT_TRUE(WriteFileBytes(dir / "UMAGOTOTHISWEEKN/2021100002.dat", std::string(555, 'x')));

  const StructureResult result = RunStep();

  // Sorted runner order: april, friday (kind 2), older (kind 3), monday (kind 7).
  // friday is added; older, made before friday, is added after it; monday
  // takes the place of friday, the first record not made later than it.
  EXPECT_EQ(RunnerMarks("UMAGOTOTHISWEEKN/" + h + ".dat"), (std::vector<std::string>{"april", "monday", "older"}));
  EXPECT_TRUE(Exists("UMAGOTOTHISWEEKN/2021100002.dat"));
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2021100002.dat"), "");
  EXPECT_FALSE(Exists("UMAGOTOTHISWEEKN/2021109999.dat"));
  EXPECT_EQ(result.horseFiles.horses, 2);
  EXPECT_EQ(result.closing.Text(), "構造体処理終了  2");

  // The windows repaint after the start text and once per runner record.
  const auto pumps = std::count_if(reporter.calls.begin(), reporter.calls.end(),
                                   [](const RecordingReporter::Call& c) { return c.kind == "pump"; });
  EXPECT_EQ(pumps, 1 + 5);
}

TEST_F(StructureTest, MakeDatesAreComparedAsWholeNumbers) {
  // The card (kind 2) sorts before the results (kind 7) of the same race and horse.
  struct Case {
    std::string cardMade, resultsMade;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"20240607", "20240610", {"results"}},           // made later: takes the card's place
      {"20240610", "20240610", {"results"}},           // made the same day: not later, so replaced too
      {"20240611", "20240610", {"card", "results"}},   // made earlier than the stored one: added
      {"        ", "20240610", {"card", "results"}},   // a blank make date is no number: nothing replaced
  };
  const std::string h = "2021100001";
  for (const Case& c : cases) {
    Put("UMTHISWEEKN.dat", {Master(h, "2010100001")});
    Put("SETHISWEEKN.dat", {Runner({'7', c.resultsMade, "20240609", "05", "11", "03", h, "results"}),
                            Runner({'2', c.cardMade, "20240609", "05", "11", "03", h, "card"})});
    RunStep();
    EXPECT_EQ(RunnerMarks("UMAGOTOTHISWEEKN/" + h + ".dat"), c.expected) << "card made '" << c.cardMade << "'";
  }
}

TEST_F(StructureTest, HorseFileOfMoreThan200RecordsIsHandledWhole) {
  const std::string h = "2015100001";
  Put("UMTHISWEEKN.dat", {Master(h, "2005100001")});
  std::vector<std::string> runs;
  // 200 races of 2023, then this week's card and results of the 201st race.
  for (int d = 0; d < 200; ++d) {
    char date[9];
    std::snprintf(date, sizeof date, "2023%02d%02d", 1 + d / 28, 1 + d % 28);
    runs.push_back(Runner({'7', date, date, "05", "01", "01", h, "past"}));
  }
  runs.push_back(Runner({'2', "20240607", "20240609", "05", "11", "03", h, "friday"}));
  runs.push_back(Runner({'7', "20240610", "20240609", "05", "11", "03", h, "monday"}));
  Put("SETHISWEEKN.dat", runs);

  RunStep();

  const std::vector<std::string> marks = RunnerMarks("UMAGOTOTHISWEEKN/" + h + ".dat");
  ASSERT_EQ(marks.size(), 201u);
  EXPECT_EQ(marks.back(), "monday");
}

TEST_F(StructureTest, PedigreeNumbersThatAreNoFileNamesAreSkippedAndReported) {
  Put("UMTHISWEEKN.dat", {Master("../evil012", "2005100001"), Master("2015100001", "2005100002"),
                          Master("12345ABCDE", "2005100003")});
  Put("SETHISWEEKN.dat", {Runner({'7', "20240610", "20240609", "05", "11", "03", "../evil012", "bad"}),
                          Runner({'7', "20240610", "20240609", "05", "11", "04", "2015100001", "good"})});

  const StructureResult result = RunStep();

  EXPECT_FALSE(Exists("evil012.dat"));
  EXPECT_FALSE(Exists("UMAGOTOTHISWEEKN/12345ABCDE.dat"));
  EXPECT_EQ(RunnerMarks("UMAGOTOTHISWEEKN/2015100001.dat"), (std::vector<std::string>{"good"}));
  EXPECT_EQ(result.horseFiles.badNumbers.size(), 2u);
  EXPECT_EQ(result.closing.Text().rfind("構造体処理終了  3", 0), 0u) << result.closing.Text();
  EXPECT_NE(result.closing.Text().find("2 件"), std::string::npos) << result.closing.Text();
  EXPECT_NE(result.closing.Text().find("12345ABCDE"), std::string::npos) << result.closing.Text();
  // The lists stay as the masters give them.
  EXPECT_EQ(Bytes("KETTONUMTHISWEEKN.dat"), "\"../evil012\"\r\n\"12345ABCDE\"\r\n\"2015100001\"\r\n");
}

// Without the week's runners there is nothing to sort: a runner file that
// is missing, empty or cut mid-record stops the step before it writes, and
// every file of the folder stays as the last complete run left it.
TEST_F(StructureTest, ARunnerFileMissingEmptyOrNotWholeStopsTheStepBeforeItWrites) {
  const std::string h = "2015100001";
  const std::string runner = Runner({'2', "20240607", "20240609", "05", "11", "01", h, "card"});
  // Records of the right length whose line ends are LF alone, a blank in
  // the CR's place.
  const std::string lfOnly = runner.substr(0, runner.size() - 2) + " \n";
  struct Case {
    const char* name;
    std::optional<std::string> runnerFile;  // none: no runner file
    std::string note;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "（空の週ファイル: SETHISWEEKN.dat）"},
      {"empty", "", "（空の週ファイル: SETHISWEEKN.dat）"},
      {"cut mid-record", runner + runner.substr(0, 100), "（長さがレコードの倍数でない週ファイル: SETHISWEEKN.dat）"},
      {"records ended by LF alone", lfOnly + lfOnly, "（レコードの終わりがCR LFでない週ファイル: SETHISWEEKN.dat）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("RATHISWEEKN.dat", {Race('2', "20240609", "05", "11", "race")});
    Put("UMTHISWEEKN.dat", {Master(h, "2005100001")});
    Put("SETHISWEEKN.dat", {runner, runner});
    ASSERT_FALSE(RunStep().Failed());
    // The next week's fetch brings races and masters, but its runner file is unusable.
    Put("RATHISWEEKN.dat", {Race('2', "20240616", "05", "11", "next")});
    Put("UMTHISWEEKN.dat", {Master("2016100001", "2006100001")});
    std::filesystem::remove(dir / "SETHISWEEKN.dat");
    if (c.runnerFile) {
      ASSERT_TRUE(WriteFileBytes(dir / "SETHISWEEKN.dat", *c.runnerFile));
    }
    const std::map<std::string, std::string> before = testing::FolderContents(dir.path());
    reporter.calls.clear();

    const StructureResult result = RunStep();

    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(testing::FolderContents(dir.path()), before);
    const std::string closing = "構造体処理終了" + c.note + "（構造体処理をせずファイルは前回のままです）";
    EXPECT_EQ(result.closing.Text(), closing);
    EXPECT_EQ(reporter.StatusTexts("Text4"),
              (std::vector<std::string>{"構造体処理を開始しました。しばらくお待ちください。。。。。。。", closing}));
  }
  // The last complete run's files are those of the week before.
  EXPECT_EQ(RaceMarks("RATHISWEEKNNEW.dat"), std::vector<std::string>{"race"});
  EXPECT_EQ(RunnerMarks("UMAGOTOTHISWEEKN/" + h + ".dat"), std::vector<std::string>{"card"});
}

// A week file holding a record of another kind in its middle (another
// file's kind in its first bytes, or zero bytes as a power cut can leave
// them), or one whose open the system refuses or finds no descriptor for:
// named with why, and the step writes nothing.
TEST_F(StructureTest, AWeekFileWithARecordOfAnotherKindOrThatCannotBeOpenedIsNamedWithWhy) {
  struct WeekFile {
    const char* name;
    std::vector<std::string> records;
    const char* otherKind;  // the kind put in the middle record's first bytes
  };
  const std::vector<WeekFile> files = {
      {"RATHISWEEKN.dat",
       {Race('2', "20240609", "05", "10", "a"), Race('2', "20240609", "05", "11", "b"),
        Race('2', "20240609", "05", "12", "c")},
       "SE"},
      {"SETHISWEEKN.dat",
       {Runner({'2', "20240607", "20240609", "05", "11", "01", "2015100001"}),
        Runner({'2', "20240607", "20240609", "05", "11", "02", "2015100002"}),
        Runner({'2', "20240607", "20240609", "05", "11", "03", "2015100003"})},
       "RA"},
      {"UMTHISWEEKN.dat",
       {Master("2015100001", "2005100001"), Master("2015100002", "2005100002"), Master("2015100003", "2005100003")},
       "RA"},
  };
  enum class Spoil { kOtherKind, kZeros, kRefused, kNoDescriptor };
  const struct {
    Spoil spoil;
    const char* what;
    int openError;  // every open of the file fails with it; 0: none
    const char* reason;
  } cases[] = {
      {Spoil::kOtherKind, "the middle record of another kind", 0, "種別の違うレコードがあります"},
      {Spoil::kZeros, "the middle record zero bytes", 0, "種別の違うレコードがあります"},
      {Spoil::kRefused, "its open refused", EACCES, "許可がありません"},
      {Spoil::kNoDescriptor, "no descriptor left in the process", EMFILE, "ファイルを開きすぎです"},
  };
  for (const WeekFile& file : files) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(file.name) + ", " + c.what);
      for (const WeekFile& f : files) Put(f.name, f.records);
      ASSERT_FALSE(RunStep().Failed());
      std::vector<std::string> spoiled = file.records;
      if (c.spoil == Spoil::kOtherKind) spoiled[1].replace(0, 2, file.otherKind);
      if (c.spoil == Spoil::kZeros) spoiled[1].assign(spoiled[1].size(), '\0');
      Put(file.name, spoiled);
      const std::map<std::string, std::string> before = testing::FolderContents(dir.path());
      reporter.calls.clear();

      std::optional<testing::OpenError> planted;
      if (c.openError != 0) planted.emplace(c.openError, file.name);
      const StructureResult result = RunStep();
      planted.reset();

      EXPECT_TRUE(result.Failed());
      EXPECT_EQ(testing::FolderContents(dir.path()), before);
      const std::string closing = "構造体処理終了（読めない週ファイル: " + std::string(file.name) + "（" + c.reason +
                                  "））（構造体処理をせずファイルは前回のままです）";
      EXPECT_EQ(result.closing.Text(), closing);
      EXPECT_EQ(reporter.StatusTexts("Text4"),
                (std::vector<std::string>{"構造体処理を開始しました。しばらくお待ちください。。。。。。。", closing}));
    }
  }
}

// One run opens each week file once: the mapping the check reads is the
// one the sorts and the horse files are made from, the runner file's too
// when the entries lists leave it.
TEST_F(StructureTest, ARunOpensEachWeekFileOnce) {
  Put("SETHISWEEKN.dat", {Runner({'1', "20240605", "20240609", "05", "11", "00", "2000100001", "entry"}),
                          Runner({'2', "20240607", "20240609", "05", "11", "01", "2000100001", "card"})});
  std::map<std::string, int> opened;
  {
    const testing::OpenCounter opens;
    ASSERT_FALSE(RunStep().Failed());
    opened = opens.Opens();
  }
  EXPECT_EQ(RunnerMarks("SETHISWEEKN.dat"), std::vector<std::string>{"card"});
  for (const char* name : {"RATHISWEEKN.dat", "SETHISWEEKN.dat", "UMTHISWEEKN.dat"})
    EXPECT_EQ(opened[(dir / name).string()], 1) << name;
}

// A full disk while the files are rebuilt: each file that could not be
// written whole keeps its previous contents and is named; none is torn.
TEST_F(StructureTest, FullDiskLeavesThePreviousFilesWholeAndNamesThem) {
  const std::vector<std::string> before = {Runner({'2', "20240607", "20240609", "05", "11", "01", "2015100001"}),
                                           Runner({'2', "20240607", "20240609", "05", "11", "02", "2015100002"})};
  Put("SETHISWEEKN.dat", before);
  Put("UMTHISWEEKN.dat", {Master("2015100001", "2005100001"), Master("2015100002", "2005100002")});
  ASSERT_FALSE(RunStep().Failed());
  const std::string sorted = Bytes("SETHISWEEKNNEW.dat");
  const std::string horse = Bytes("UMAGOTOTHISWEEKN/2015100001.dat");
  ASSERT_EQ(sorted.size(), 2u * 555);

  // Monday: many more runners, and room for fewer than all of them.
  std::vector<std::string> monday = before;
  for (int i = 3; i <= 12; ++i) {
    monday.push_back(Runner({'7', "20240610", "20240609", "05", "11", (i < 10 ? "0" : "") + std::to_string(i),
                             "2015100001"}));
  }
  Put("SETHISWEEKN.dat", monday);
  StructureResult result;
  {
    testing::FileSizeLimit disk(555 * 6);  // the horse masters fit, the runners do not
    result = RunStep();
  }
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(Bytes("SETHISWEEKNNEW.dat"), sorted);
  EXPECT_EQ(Bytes("SETHISWEEKNNEWd.dat"), sorted);
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2015100001.dat"), horse);
  EXPECT_EQ(Bytes("SETHISWEEKN.dat"), Join(monday));
  EXPECT_EQ(result.closing.Text(),
            "構造体処理終了  2（書き込めなかったファイル: SETHISWEEKNNEW.dat（ファイルが大きすぎます） "
            "SETHISWEEKNNEWd.dat（ファイルが大きすぎます））"
            "（書き込めなかった個別ファイル 1 件: UMAGOTOTHISWEEKN/2015100001.dat（ファイルが大きすぎます））");
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// Something that cannot be removed (a folder that is not empty) at the name a
// sorted file is written aside to: that file keeps its bytes and is named
// with the reason its temporary could not be made; the others are written.
TEST_F(StructureTest, AFileWhoseTemporaryCannotBeMadeIsNamedWithTheReason) {
  ASSERT_FALSE(RunStep().Failed());
  const std::string sorted = Bytes("SETHISWEEKNNEW.dat");
  Put("SETHISWEEKN.dat", {Runner({'7', "20240610", "20240609", "05", "11", "01", "2000100001", "result"})});
  std::filesystem::create_directories(TemporaryBeside(dir / "SETHISWEEKNNEW.dat") / "in-the-way");
  const StructureResult result = RunStep();
  EXPECT_EQ(Bytes("SETHISWEEKNNEW.dat"), sorted);
  EXPECT_EQ(RunnerMarks("SETHISWEEKNNEWd.dat"), std::vector<std::string>{"result"});
  EXPECT_EQ(result.failedFiles, std::vector<std::string>{"SETHISWEEKNNEW.dat（ファイルが存在します）"});
}

int RefusedExchange(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// A run again whose exchanges the system refuses: each file keeps its old
// contents and is named with the reason.
TEST_F(StructureTest, AFileWhoseExchangeWasRefusedIsNamedWithTheReason) {
  const std::string h = "2015100003";
  Put("SETHISWEEKN.dat", {Runner({'2', "20240607", "20240609", "05", "11", "01", h, "card"})});
  Put("UMTHISWEEKN.dat", {Master(h, "2005100003")});
  ASSERT_FALSE(RunStep().Failed());
  const std::string sorted = Bytes("SETHISWEEKNNEW.dat");
  Put("SETHISWEEKN.dat", {Runner({'7', "20240610", "20240609", "05", "11", "01", h, "result"})});
  const StructureResult result = [&] {
    const testing::ExchangeCallForTest refused(RefusedExchange);
    return RunStep();
  }();
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(Bytes("SETHISWEEKNNEW.dat"), sorted);
  EXPECT_NE(result.closing.Text().find(" SETHISWEEKNNEW.dat（許可がありません） "), std::string::npos) << result.closing.Text();
  EXPECT_NE(result.closing.Text().find("UMAGOTOTHISWEEKN/" + h + ".dat（許可がありません）"), std::string::npos)
      << result.closing.Text();
}

TEST_F(StructureTest, ManyBadNumbersAreCountedAndOnlyTheFirstFewNamed) {
  std::vector<std::string> masters;
  for (int i = 0; i < 12; ++i) masters.push_back(Master("BAD" + std::to_string(1000000 + i), "2005100001"));
  Put("UMTHISWEEKN.dat", masters);
  const StructureResult result = RunStep();
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(result.closing.Text(),
            "構造体処理終了  12（血統登録番号が10桁の数字でない 12 件を飛ばしました: \"BAD1000000\" \"BAD1000001\" "
            "\"BAD1000002\" \"BAD1000003\" \"BAD1000004\" … ほか 7件）");
}

TEST_F(StructureTest, FactorWeightStateGoesToLabel1OrAsksForTheUnpacking) {
  RunStep();
  ASSERT_EQ(reporter.Messages().size(), 1u);
  EXPECT_EQ(reporter.Messages()[0],
            AppFolder::Get() + "に参照場所(展開フォルダ）に合わせてOKをクリックして初回予想因子パラメータをセットして下さい。");
  EXPECT_EQ(reporter.LastStatus("Label1"), "");

  std::filesystem::create_directories(dir / "OPTION1N");
  ASSERT_TRUE(WriteFileBytes(dir / "OPTION1N/KYOSOBA.dat", "x"));
  RecordingReporter second;
  RunStructureProcessing(second);
  EXPECT_TRUE(second.Messages().empty());
  const std::string label = second.LastStatus("Label1");
  EXPECT_EQ(label.rfind("予想因子ウエイトは展開されています。作成日は ", 0), 0u) << label;
  const std::string tail = " です。これより新しい日付の予想因子ウエイトがあれば展開して上書きして下さい。無ければそのまま続行して下さい。";
  ASSERT_GE(label.size(), tail.size());
  EXPECT_EQ(label.substr(label.size() - tail.size()), tail);
  const auto colour = std::find_if(second.calls.begin(), second.calls.end(),
                                   [](const RecordingReporter::Call& c) { return c.kind == "colour"; });
  ASSERT_NE(colour, second.calls.end());
  EXPECT_EQ(colour->box, "Label1");
  EXPECT_EQ(colour->value, 0x80FF80);  // red 128, green 255, blue 128
}

}  // namespace
}  // namespace konshu
