#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "calculation/expansion.h"
#include "common/exrecord.h"
#include "common/jvrecords.h"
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

using testing::OpenError;
using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;

// A statistics record of `length` bytes: the key, filler, CR LF.
std::string Stats(const std::string& key, char fill, int length) {
  return key + std::string(static_cast<size_t>(length - 12), fill) + "\r\n";
}

// ---- The weekly subsets ---------------------------------------------------------

TEST(StatsSubset, KeepsFileOrderRepeatsListedKeysAndHoldsOnlyThisWeek) {
  const std::string a1 = Stats("2019100001", 'a', 228), b = Stats("2019100002", 'b', 228),
                    c = Stats("2019100003", 'c', 228), a2 = Stats("2019100001", 'A', 228);
  const struct {
    const char* what;
    std::vector<std::string> keys;
    std::string subset;
  } cases[] = {
      {"listed keys in file order, one listed twice", {"2019100003", "2019100001", "2019100003", "2019109999"},
       a1 + c + c + a2},
      {"no key listed", {}, ""},
      {"no key in the file", {"2019109999"}, ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    int64_t records = -1;
    EXPECT_EQ(StatsSubset(a1 + b + c + a2, 228, t.keys, records), t.subset);
    EXPECT_EQ(records, static_cast<int64_t>(t.subset.size() / 228));
  }
}

// ---- The whole step --------------------------------------------------------------

const std::string kHorseA = "2019100001";
const std::string kHorseB = "2019100002";
const std::string kDam = "2010100777";

std::string Runner(const std::string& pedigree, const std::string& monthDay, const std::string& umaban) {
  return RecordBuilder::Of("SE", '7')
      .Raw("CreatedDate", "2024" + monthDay)
      .Raw("RaceId.Year", "2024")
      .Raw("RaceId.MonthDay", monthDay)
      .Raw("RaceId.VenueCode", "05")
      .Raw("RaceId.MeetingNo", "02")
      .Raw("RaceId.Nichiji", "01")
      .Raw("RaceId.RaceNo", "11")
      .Raw("Umaban", umaban)
      .Raw("PedigreeNo", pedigree)
      .Raw("AbnormalityCode", "0")
      .Raw("SohaTime", "1345")
      .Raw("Last3F", "345")
      .bytes();
}

std::string Race(const std::string& monthDay) {
  return RecordBuilder::Of("RA", '7')
      .Raw("RaceId.Year", "2024")
      .Raw("RaceId.MonthDay", monthDay)
      .Raw("RaceId.VenueCode", "05")
      .Raw("RaceId.MeetingNo", "02")
      .Raw("RaceId.Nichiji", "01")
      .Raw("RaceId.RaceNo", "11")
      .Raw("Distance", "1600")
      .Raw("TrackCode", "11")
      .bytes();
}

std::string HorseMaster(const std::string& pedigree) {
  return RecordBuilder::Of("UM", '7').Raw("PedigreeNo", pedigree).Raw("Pedigree[1].BreedingNo", kDam).bytes();
}

const char* const kOtherShippedFiles[] = {"STALLION.dat",    "MARE.dat",         "KISHUSEISEI.dat",
                                          "CHOKYOSEISEI.dat", "HNSKOPTION1N.dat", "KS20190101NEW.dat"};

class ExpansionStep : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"OPTION1N", "UMAGOTOTHISWEEKN", "UMAGOTOEXTHISWEEKN"})
      std::filesystem::create_directories(dir_ / d);
    Write("RATHISWEEKNNEW.dat", Race("0519") + Race("0526"));
    Write("UMTHISWEEKNNEW.dat", HorseMaster(kHorseA) + HorseMaster(kHorseB));
    Write("KSTHISWEEKN.dat", "");
    Write("UMAGOTOTHISWEEKN/" + kHorseA + ".dat", Runner(kHorseA, "0519", "03") + Runner(kHorseA, "0526", "01"));
    Write("UMAGOTOTHISWEEKN/" + kHorseB + ".dat", Runner(kHorseB, "0526", "02"));
    Write("KETTONUMTHISWEEKN.dat", "\"" + kHorseA + "\"\r\n\"" + kHorseB + "\"\r\n");
    Write("HAHAHANNUMTHISWEEKN.dat", "\"" + kDam + "\"\r\n");
    Write("OPTION1N/KYOSOBA.dat", Stats(kHorseB, '1', 228) + Stats("2019109999", '9', 228));
    Write("OPTION1N/HAHAUMA.dat", Stats("2010109999", '9', 402) + Stats(kDam, '7', 402));
    // The other shipped files, present but listing nobody of this week.
    for (const char* name : kOtherShippedFiles) Write(std::string("OPTION1N/") + name, "");
    // The turf set: item 1 alone has categories (2024 runs and a fallback).
    std::string totals = "2";
    for (int k = 2; k <= 30; ++k) totals += ",0";
    const std::string tag = "201901N2025.dat";
    Write("OPTION1N/QA1SibaTotalData" + tag, totals + "\r\n");
    Write("OPTION1N/SibaItemCategory" + tag, "\"2023     \",\"2024     \"\r\n");
    Write("OPTION1N/SibaItemCategoryCount" + tag, "5,5\r\n");
    Write("OPTION1N/QA1SibaAgariWeightData" + tag, "57,60\r\n");
    Write("OPTION1N/QA1SibaPaceWeightData" + tag, "58,61\r\n");
    Write("OPTION1N/QA1SibaSohaWeightData" + tag, "56,59.5\r\n");
  }

  void Write(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(dir_.path() / relative, bytes));
  }
  std::string Read(const std::string& relative) { return ReadFileBytes(dir_.path() / relative).value_or("<missing>"); }
  std::string ExFile(const std::string& p) { return "UMAGOTOEXTHISWEEKN/" + p + "EX.dat"; }
  ExpansionResult Run() { return CalculateExtendedStructures(dir_.path(), reporter_); }

  TempDir dir_;
  RecordingReporter reporter_;
};

TEST_F(ExpansionStep, CleanRunBuildsAndCalculatesEveryHorse) {
  // An extended-structure file of an earlier week is made anew.
  Write(ExFile(kHorseA), std::string(kExtendedStructureLength * 5, 'x'));
  const ExpansionResult r = Run();

  EXPECT_EQ(reporter_.StatusTexts("Text3"),
            (std::vector<std::string>{"計算を開始しました。標準で約10分かります。。。。。。", "計算終了"}));
  EXPECT_EQ(r.closing.Text(), "計算終了");
  // The windows repaint after the start text, before the first list is read.
  ASSERT_GE(reporter_.calls.size(), 4u);
  EXPECT_EQ(reporter_.calls[3].kind, "pump");
  EXPECT_EQ(r.weekHorseList, (std::vector<std::string>{kHorseA, kHorseB}));
  EXPECT_EQ(r.factors.recordsComputed, 3);

  const std::string a = Read(ExFile(kHorseA));
  ASSERT_EQ(a.size(), 2u * kExtendedStructureLength);
  const Record last(ExtendedStructureLayout(), a.substr(kExtendedStructureLength));
  EXPECT_EQ(last.Get("Umaban"), "01");
  EXPECT_EQ(GetSpeedValue(last, 6), 59.5f);
  EXPECT_EQ(GetSpeedText(last, 2), "6095238");
  ASSERT_EQ(Read(ExFile(kHorseB)).size(), 1u * kExtendedStructureLength);

  EXPECT_EQ(Read("OPTION1N/KYOSOBATHISWEEK.dat"), Stats(kHorseB, '1', 228));
  EXPECT_EQ(Read("OPTION1N/HAHAUMATHISWEEK.dat"), Stats(kDam, '7', 402));

  const std::vector<WeekEntryIndex> first = FirstRaceIndexes(r);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].umaban, "01");
  EXPECT_EQ(first[1].umaban, "02");
  EXPECT_EQ(first[0].raceId, "2024052605020111");
}

// A horse whose last run lies before the week (its run of the week was
// scratched) has no entry this week: its old race is not the week's first.
// The week is the last race day, 2024-05-26, and the five days before it.
// One run opens each of its inputs once: the lists, every file of its
// table, each horse's runner file; the subset it computes from is the one
// it made, and the summary comes from what the run kept.
TEST_F(ExpansionStep, ARunOpensEachInputOnce) {
  std::map<std::string, int> opened;
  ExpansionResult r;
  {
    const testing::OpenCounter opens;
    r = Run();
    ASSERT_EQ(ExpansionSummaryLines(r).size(), 4u);
    opened = opens.Opens();
  }
  ASSERT_EQ(r.closing.Text(), "計算終了");
  // Every row of the table, there or not (the dirt and jump weights are
  // not), and the runner files.
  std::vector<std::string> inputs = {"UMAGOTOTHISWEEKN/" + kHorseA + ".dat", "UMAGOTOTHISWEEKN/" + kHorseB + ".dat"};
  for (const StepInput& row : ExpansionInputs()) inputs.push_back(row.file);
  for (const std::string& file : inputs) EXPECT_EQ(opened[(dir_ / file).string()], 1) << file;
  EXPECT_EQ(opened.size(), inputs.size()) << ::testing::PrintToString(opened);
}

TEST_F(ExpansionStep, FirstRaceIsOfTheWeekWhenAHorseKeepsOnlyOlderRuns) {
  const std::string kHorseC = "2019100003";
  Write("KETTONUMTHISWEEKN.dat", "\"" + kHorseA + "\"\r\n\"" + kHorseC + "\"\r\n\"" + kHorseB + "\"\r\n");
  struct Case {
    const char* lastRun;     // month and day of horse C's last run
    const char* firstRace;   // the race id listed
    size_t horses;
  };
  const Case cases[] = {
      {"0512", "2024052605020111", 2},  // two weeks before: not of the week
      {"0520", "2024052605020111", 2},  // six days before: the weekend before
      {"0521", "2024052105020111", 1},  // five days before: the week's first race
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastRun);
    Write("UMAGOTOTHISWEEKN/" + kHorseC + ".dat", Runner(kHorseC, "0505", "04") + Runner(kHorseC, c.lastRun, "05"));
    const ExpansionResult r = Run();
    const std::vector<WeekEntryIndex> first = FirstRaceIndexes(r);
    ASSERT_EQ(first.size(), c.horses);
    EXPECT_EQ(first[0].raceId, c.firstRace);
    EXPECT_EQ(first[0].pedigreeNo, c.horses == 1 ? kHorseC : kHorseA);
    EXPECT_TRUE(first[0].recomputed);
  }
}

TEST_F(ExpansionStep, ProgressBarsStartAtZeroAndStayWithinRange) {
  Run();
  std::map<std::string, std::vector<int64_t>> bars;
  for (const auto& c : reporter_.calls) {
    if (c.kind != "progress") continue;
    EXPECT_EQ(c.maximum, 100);
    EXPECT_GE(c.value, 0);
    EXPECT_LE(c.value, 100);
    bars[c.box].push_back(c.value);
  }
  ASSERT_FALSE(bars["ProgressBar3"].empty());
  EXPECT_EQ(bars["ProgressBar3"].front(), 0);
  EXPECT_EQ(bars["ProgressBar3"].back(), 100);
  EXPECT_EQ(bars["ProgressBar4"].front(), 0);
  EXPECT_EQ(bars["ProgressBar4"].back(), 100);
}

TEST_F(ExpansionStep, TheListBarCountsEntriesAgainstTwoThousandAndStopsAtTheTop) {
  // 2500 dams: entry 20 is the first to move the bar (Int(100 x 20 / 2000) = 1),
  // entry 1999 gives 99, entry 2000 fills it, and later entries keep it at 100.
  std::string dams;
  for (int i = 0; i < 2500; ++i) dams += "\"" + std::to_string(2010100000 + i) + "\"\r\n";
  Write("HAHAHANNUMTHISWEEKN.dat", dams);
  Run();
  std::vector<int64_t> bar3;
  for (const auto& c : reporter_.calls)
    if (c.kind == "progress" && c.box == "ProgressBar3") bar3.push_back(c.value);
  ASSERT_GE(bar3.size(), 2501u);
  EXPECT_EQ(bar3[0], 0);  // the job's start
  const auto dam = [&](size_t count) { return bar3[count]; };
  EXPECT_EQ(dam(1), 0);
  EXPECT_EQ(dam(19), 0);
  EXPECT_EQ(dam(20), 1);
  EXPECT_EQ(dam(1000), 50);
  EXPECT_EQ(dam(1999), 99);
  EXPECT_EQ(dam(2000), 100);
  EXPECT_EQ(dam(2500), 100);
  // The two horses then start the bar afresh: Int(100 x 1 / 2000) and Int(100 x 2 / 2000).
  EXPECT_EQ(bar3[2501], 0);
  EXPECT_EQ(bar3[2502], 0);
}

TEST_F(ExpansionStep, RunningTwiceGivesTheSameFiles) {
  Run();
  const std::string a = Read(ExFile(kHorseA)), b = Read(ExFile(kHorseB)), k = Read("OPTION1N/KYOSOBATHISWEEK.dat");
  Run();
  EXPECT_EQ(Read(ExFile(kHorseA)), a);
  EXPECT_EQ(Read(ExFile(kHorseB)), b);
  EXPECT_EQ(Read("OPTION1N/KYOSOBATHISWEEK.dat"), k);
}

TEST_F(ExpansionStep, WithoutADamListTheDamSubsetStaysAsItWas) {
  std::filesystem::remove(dir_ / "HAHAHANNUMTHISWEEKN.dat");
  const std::string earlier = Stats("2010100001", 'e', 402);
  Write("OPTION1N/HAHAUMATHISWEEK.dat", earlier);
  const ExpansionResult r = Run();
  EXPECT_EQ(Read("OPTION1N/HAHAUMATHISWEEK.dat"), earlier);
  EXPECT_EQ(r.closing.Text(), "計算終了");
  EXPECT_EQ(Read(ExFile(kHorseB)).size(), 1u * kExtendedStructureLength);
}

TEST_F(ExpansionStep, FailuresAreCountedAndNamedInTheClosingText) {
  // A list entry that is no pedigree number, and no jump set for a jump run.
  Write("KETTONUMTHISWEEKN.dat", "\"" + kHorseA + "\"\r\n\"20191X0003\"\r\n\"" + kHorseB + "\"\r\n");
  std::string jump = Race("0526");
  jump.replace(static_cast<size_t>(RaceDetailLayout()["TrackCode"].pos - 1), 2, "51");
  Write("RATHISWEEKNNEW.dat", Race("0519") + jump);

  const ExpansionResult r = Run();
  EXPECT_EQ(r.failedHorses, (std::vector<std::string>{kHorseA, "20191X0003", kHorseB}));
  const std::string& t = r.closing.Text();
  EXPECT_EQ(t.rfind("計算終了（失敗 3頭:", 0), 0u) << t;
  EXPECT_NE(t.find("UMAGOTOEXTHISWEEKN/" + kHorseA + "EX.dat"), std::string::npos) << t;
  EXPECT_NE(t.find("\"20191X0003\""), std::string::npos) << t;
  EXPECT_NE(t.find("QA1ShogTotalData201901N2025.dat"), std::string::npos) << t;
  EXPECT_EQ(reporter_.LastStatus("Text3"), t);
}

// A horse's runner file is an input of that horse alone: one that is not
// there, is a folder, is cut mid-record, has records ended by LF alone or
// holds another horse's records (as a power cut can leave a file written
// into another's space), anywhere among its own, is named with why; nothing
// is built from it, its extended-structure file stays as it was, and the
// other horse is computed.
TEST_F(ExpansionStep, ARunnerFileThatIsNotTheHorsesWholeFileIsNamedAndItsFileStays) {
  const std::string own = Runner(kHorseB, "0519", "03") + Runner(kHorseB, "0526", "02");
  std::string lf = own;
  lf[RaceRunnerLayout().size() - 2] = ' ';
  struct Case {
    const char* name;
    std::string bytes;  // the second horse's runner file; "<folder>", "<absent>", "<pipe>" (with no writer)
    std::string note;
    int openError = 0;  // the error its opens fail with, as the system would fail them
  };
  const std::string file = "UMAGOTOTHISWEEKN/" + kHorseB + ".dat";
  const std::vector<Case> cases = {
      {"another horse's file", Runner(kHorseA, "0519", "03") + Runner(kHorseA, "0526", "01"),
       "（他の馬 2019100001 のレコードがあります）"},
      {"another horse's record among its own", Runner(kHorseB, "0512", "04") + Runner(kHorseA, "0519", "03") +
                                                   Runner(kHorseB, "0526", "02"),
       "（他の馬 2019100001 のレコードがあります）"},
      // The horse's own number in a record that is no runner record.
      {"a record of another kind", own + "RA" + own.substr(2), "（種別の違うレコードがあります）"},
      {"a record of zero bytes among its own", own.substr(0, RaceRunnerLayout().size()) +
                                                   std::string(RaceRunnerLayout().size(), '\0') +
                                                   own.substr(RaceRunnerLayout().size()),
       "（この馬のものでないレコードがあります）"},
      {"absent", "<absent>", "（ファイルがありません）"},
      {"a folder", "<folder>", "（フォルダです）"},
      {"a named pipe", "<pipe>", "（名前付きパイプです）"},
      {"refused", own, "（許可がありません）", EACCES},
      {"cut mid-record", own.substr(0, own.size() - 100), "（長さがレコードの倍数ではありません）"},
      {"LF record ends", lf, "（レコードの終わりがCR LFではありません）"},
  };
  const std::string earlier(kExtendedStructureLength, 'x');  // an earlier week's file
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / file);
    if (c.bytes == "<folder>") {
      std::filesystem::create_directories(dir_ / file);
    } else if (c.bytes == "<pipe>") {
      ASSERT_EQ(::mkfifo((dir_ / file).c_str(), 0600), 0);
    } else if (c.bytes != "<absent>") {
      Write(file, c.bytes);
    }
    Write(ExFile(kHorseB), earlier);
    const OpenError planted(c.openError, kHorseB + ".dat");

    const ExpansionResult r = Run();
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.failedHorses, (std::vector<std::string>{kHorseB}));
    EXPECT_EQ(r.closing.Text(), "計算終了（失敗 1頭: " + file + c.note + "）");
    EXPECT_EQ(reporter_.LastStatus("Text3"), r.closing.Text());
    EXPECT_EQ(Read(ExFile(kHorseB)), earlier);
    EXPECT_EQ(Read(ExFile(kHorseA)).size(), 2u * kExtendedStructureLength);
    // The summary takes no entry from a file that is not the horse's own.
    const std::vector<WeekEntryIndex> first = FirstRaceIndexes(r);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].pedigreeNo, kHorseA);
    EXPECT_TRUE(first[0].recomputed);
  }
}

// The horse list cannot be read, or is empty while step 2 found horses: no
// extended-structure file is made, and the closing text names the list.
TEST_F(ExpansionStep, UnusableHorseListIsNamedInTheClosingText) {
  struct Case {
    const char* name;
    bool listIsAFolder;
    std::string list;
    std::string masters;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"missing", false, "", "", "（読めない入力ファイル: KETTONUMTHISWEEKN.dat（ファイルがありません））（ファイルは何も書いていません）"},
      {"unreadable", true, "", "", "（読めない入力ファイル: KETTONUMTHISWEEKN.dat（フォルダです））（ファイルは何も書いていません）"},
      {"cut mid-line", false, "\"" + kHorseA + "\"\r\n\"2019", "",
       "（読めない入力ファイル: KETTONUMTHISWEEKN.dat（最後の行に行末がありません））（ファイルは何も書いていません）"},
      // A horse's line overwritten with zero bytes: no horse is dropped unseen.
      {"a line of NUL bytes", false, "\"" + kHorseA + "\"\r\n" + std::string(12, '\0') + "\r\n", "",
       "（読めない入力ファイル: KETTONUMTHISWEEKN.dat（NULバイトがあります））（ファイルは何も書いていません）"},
      {"empty while horses were found", false, "", HorseMaster(kHorseA),
       "（KETTONUMTHISWEEKN.datが空のため拡大構造体は作成していません）"},
      {"empty week", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "KETTONUMTHISWEEKN.dat");
    if (c.listIsAFolder) {
      std::filesystem::create_directories(dir_ / "KETTONUMTHISWEEKN.dat");
    } else if (std::string(c.name) != "missing") {
      Write("KETTONUMTHISWEEKN.dat", c.list);
    }
    Write("UMTHISWEEKNNEW.dat", c.masters);
    const auto before = testing::FolderContents(dir_.path());
    const ExpansionResult r = Run();
    EXPECT_EQ(r.closing.Text(), std::string("計算終了") + c.note);
    EXPECT_EQ(r.Failed(), !c.note.empty());
    if (c.note.find("ファイルは何も書いていません") != std::string::npos) {
      EXPECT_EQ(testing::FolderContents(dir_.path()), before);
    }
  }
}

// A line of the horse list that holds no value (an empty line, blanks) is
// no horse: it is named as an entry that is no pedigree number, never
// dropped unseen, and the other horses are computed.
TEST_F(ExpansionStep, ALineOfTheHorseListWithoutANumberIsNamed) {
  for (const char* line : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + line + "\"");
    Write("KETTONUMTHISWEEKN.dat", "\"" + kHorseA + "\"\r\n" + line + "\r\n\"" + kHorseB + "\"\r\n");
    const ExpansionResult r = Run();
    EXPECT_EQ(r.weekHorseList, (std::vector<std::string>{kHorseA, "", kHorseB}));
    EXPECT_EQ(r.failedHorses, (std::vector<std::string>{""}));
    EXPECT_EQ(r.closing.Text(), "計算終了（失敗 1頭: \"\"）");
    EXPECT_EQ(Read(ExFile(kHorseA)).size(), 2u * kExtendedStructureLength);
  }
}

// Each file the whole job is built from, the week's races and masters and
// the shipped statistics, master and factor-weight files, is read whole or
// not at all: one that is not there (a factor-weight file aside: its set is
// looked for only when a run needs it), is a folder, is cut mid-record or
// mid-line, has records ended by LF alone, a record of another kind or of
// zero bytes among its own, or a line of NUL bytes, is named with why, and
// the job writes nothing. The statistics records carry no kind: a record of
// zero bytes among them lacks its CR LF, and one that kept it holds NUL
// bytes, which no record of text holds.
TEST_F(ExpansionStep, AnInputTheJobIsBuiltFromThatIsNotWholeStopsItBeforeItWrites) {
  std::vector<std::pair<std::string, int>> files = {{"RATHISWEEKNNEW.dat", 1272},      {"UMTHISWEEKNNEW.dat", 1609},
                                                    {"OPTION1N/KYOSOBA.dat", 228},     {"OPTION1N/HAHAUMA.dat", 402}};
  // The other shipped files hold one record each here, to be cut.
  const std::pair<const char*, int> others[] = {{"STALLION.dat", 402},     {"MARE.dat", 402},
                                                {"KISHUSEISEI.dat", 121},  {"CHOKYOSEISEI.dat", 121},
                                                {"HNSKOPTION1N.dat", 22},  {"KS20190101NEW.dat", 4161}};
  for (const auto& [name, length] : others) {
    // A jockey master's records are of their kind.
    Write(std::string("OPTION1N/") + name, Stats(length == 4161 ? "KS99999999" : "9999999999", ' ', length));
    files.emplace_back(std::string("OPTION1N/") + name, length);
  }
  Write("KSTHISWEEKN.dat", Stats("KS99999999", ' ', 4161));
  files.emplace_back("KSTHISWEEKN.dat", 4161);
  // Last an earlier run's files, which must stay.
  Run();
  Write("OPTION1N/KYOSOBATHISWEEK.dat", "earlier");

  for (const auto& [file, length] : files) {
    const std::string kept = Read(file);
    std::string lf = kept;
    for (size_t end = static_cast<size_t>(length); end <= lf.size(); end += static_cast<size_t>(length))
      lf[end - 2] = ' ';
    const size_t one = static_cast<size_t>(length);
    // The first record as a record of another kind, between two of its own.
    std::string otherKind = kept.substr(0, one);
    otherKind.replace(0, 2, kept.starts_with("RA") ? "SE" : "RA");
    const bool marked = file.find('/') == std::string::npos || file == "OPTION1N/KS20190101NEW.dat";
    std::vector<std::pair<std::string, std::string>> damages = {
        {"<absent>", "（ファイルがありません）"},
        {"<folder>", "（フォルダです）"},
        {kept.substr(0, kept.size() - 1), "（長さがレコードの倍数ではありません）"},
        {lf, "（レコードの終わりがCR LFではありません）"},
        {kept + std::string(one, '\0') + kept,
         marked ? "（種別の違うレコードがあります）" : "（レコードの終わりがCR LFではありません）"},
    };
    if (marked) damages.emplace_back(kept + otherKind + kept, "（種別の違うレコードがあります）");
    // A record of zero bytes that kept its line end: the statistics are
    // records of text, which hold no NUL byte.
    damages.emplace_back(kept + std::string(one - 2, '\0') + "\r\n" + kept,
                         marked ? "（種別の違うレコードがあります）" : "（NULバイトがあります）");
    for (const auto& [bytes, reason] : damages) {
      SCOPED_TRACE(file + " " + reason);
      std::filesystem::remove_all(dir_ / file);
      if (bytes == "<folder>") {
        std::filesystem::create_directories(dir_ / file);
      } else if (bytes != "<absent>") {
        Write(file, bytes);
      }
      const auto before = testing::FolderContents(dir_.path());
      const ExpansionResult r = Run();
      EXPECT_TRUE(r.Failed());
      EXPECT_EQ(r.closing.Text(), "計算終了（読めない入力ファイル: " + file + reason + "）（ファイルは何も書いていません）");
      EXPECT_EQ(testing::FolderContents(dir_.path()), before);
    }
    std::filesystem::remove_all(dir_ / file);
    Write(file, kept);
  }

  // A factor-weight file that is there is read whole too.
  const std::string weights = "OPTION1N/QA1SibaPaceWeightData201901N2025.dat";
  const std::string kept = Read(weights);
  for (const auto& [bytes, reason] : std::vector<std::pair<std::string, std::string>>{
           {"<folder>", "（フォルダです）"},
           {"58,6", "（最後の行に行末がありません）"},
           {kept + std::string(8, '\0') + "\r\n", "（NULバイトがあります）"}}) {
    SCOPED_TRACE(reason);
    std::filesystem::remove_all(dir_ / weights);
    if (bytes == "<folder>") {
      std::filesystem::create_directories(dir_ / weights);
    } else {
      Write(weights, bytes);
    }
    const auto before = testing::FolderContents(dir_.path());
    EXPECT_EQ(Run().closing.Text(), "計算終了（読めない入力ファイル: " + weights + reason + "）（ファイルは何も書いていません）");
    EXPECT_EQ(testing::FolderContents(dir_.path()), before);
  }
  std::filesystem::remove_all(dir_ / weights);
  Write(weights, kept);

  // Each factor-weight file of the table with a line of NUL bytes, whether
  // it was there or not.
  int weightFiles = 0;
  for (const StepInput& row : ExpansionInputs()) {
    if (row.reader != InputReader::kLines || row.file.find("OPTION1N/") != 0) continue;
    SCOPED_TRACE(row.file);
    ++weightFiles;
    const std::optional<std::string> was = ReadFileBytes(dir_ / row.file);
    Write(row.file, was.value_or("1\r\n") + std::string(8, '\0') + "\r\n");
    const auto before = testing::FolderContents(dir_.path());
    EXPECT_EQ(Run().closing.Text(),
              "計算終了（読めない入力ファイル: " + row.file + "（NULバイトがあります））（ファイルは何も書いていません）");
    EXPECT_EQ(testing::FolderContents(dir_.path()), before);
    if (was) {
      Write(row.file, *was);
    } else {
      std::filesystem::remove(dir_ / row.file);
    }
  }
  EXPECT_EQ(weightFiles, 6 + 6 + 4);  // turf, dirt, and the jumps' set without last-3F and pace files

  // Few file descriptors: the lists cannot be opened, and nothing is written.
  {
    const auto before = testing::FolderContents(dir_.path());
    ExpansionResult r;
    {
      testing::DescriptorLimit few(0);
      r = Run();
    }
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.closing.Text(),
              "計算終了（読めない入力ファイル: KETTONUMTHISWEEKN.dat（ファイルを開きすぎです））（ファイルは何も書いていません）");
    EXPECT_EQ(testing::FolderContents(dir_.path()), before);
  }
  EXPECT_EQ(Run().closing.Text(), "計算終了");
}

// A large input is read a piece at a time and checked whole all the same:
// a record of another kind or of zero bytes far past the first piece, or a
// last record cut short, is named, and the job writes nothing.
TEST_F(ExpansionStep, ALargeInputIsCheckedWholeThoughReadInPieces) {
  std::string races;
  for (int day = 1; day <= 300; ++day) races += Race(day % 2 == 0 ? "0519" : "0526");  // 381,600 bytes
  const size_t length = static_cast<size_t>(RaceDetailLayout().size());
  std::string otherKind = races, zeros = races;
  otherKind.replace(280 * length, 2, "SE");
  zeros.replace(290 * length, length, std::string(length, '\0'));
  const std::pair<std::string, std::string> damages[] = {
      {otherKind, "（種別の違うレコードがあります）"},
      {zeros, "（種別の違うレコードがあります）"},
      {otherKind.substr(0, races.size() - 1), "（長さがレコードの倍数ではありません）"},
  };
  Write("RATHISWEEKNNEW.dat", races);
  ASSERT_EQ(Run().closing.Text(), "計算終了");
  for (const auto& [bytes, reason] : damages) {
    SCOPED_TRACE(reason);
    Write("RATHISWEEKNNEW.dat", bytes);
    const auto before = testing::FolderContents(dir_.path());
    const ExpansionResult r = Run();
    EXPECT_EQ(r.closing.Text(), "計算終了（読めない入力ファイル: RATHISWEEKNNEW.dat" + reason + "）（ファイルは何も書いていません）");
    EXPECT_EQ(testing::FolderContents(dir_.path()), before);
  }
}

// The dam list is the input of the dam subset alone: one that is there but
// not whole (cut, or with a line of NUL bytes) is named, the subset stays
// as it was, and the horses are computed.
TEST_F(ExpansionStep, ADamListThatIsNotWholeKeepsTheDamSubsetAndIsNamed) {
  const std::pair<std::string, std::string> damages[] = {
      {"\"" + kDam + "\"\r\n\"2010", "（最後の行に行末がありません）"},
      {"\"" + kDam + "\"\r\n" + std::string(12, '\0') + "\r\n", "（NULバイトがあります）"},
  };
  for (const auto& [bytes, reason] : damages) {
    SCOPED_TRACE(reason);
    Write("OPTION1N/HAHAUMATHISWEEK.dat", "earlier");
    Write("HAHAHANNUMTHISWEEKN.dat", bytes);
    std::filesystem::remove(dir_ / ExFile(kHorseB));
    const ExpansionResult r = Run();
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.closing.Text(), "計算終了（読めない入力ファイル: HAHAHANNUMTHISWEEKN.dat" + reason + "）");
    EXPECT_EQ(Read("OPTION1N/HAHAUMATHISWEEK.dat"), "earlier");
    EXPECT_EQ(Read(ExFile(kHorseB)).size(), 1u * kExtendedStructureLength);
  }
}

// Every horse failed (no turf weights this time): the summary shows no index
// left from the earlier run, only that the horses were not recomputed.
TEST_F(ExpansionStep, SummaryAfterEveryHorseFailedShowsNoOldIndex) {
  const ExpansionResult first = Run();
  const std::vector<std::string> clean = ExpansionSummaryLines(first);
  ASSERT_EQ(clean.size(), 4u);
  EXPECT_EQ(clean[1], "first race 2024052605020111, this week's index:");
  EXPECT_EQ(clean[2], "  01 2019100001 59.50000");

  std::filesystem::remove(dir_ / "OPTION1N/QA1SibaTotalData201901N2025.dat");
  const ExpansionResult failed = Run();
  EXPECT_EQ(failed.failedHorses, (std::vector<std::string>{kHorseA, kHorseB}));
  EXPECT_TRUE(failed.Failed());
  // The files hold this week's records as built, without the calculation.
  const std::string a = Read(ExFile(kHorseA));
  ASSERT_EQ(a.size(), 2u * kExtendedStructureLength);
  EXPECT_NE(GetSpeedValue(Record(ExtendedStructureLayout(), a.substr(kExtendedStructureLength)), 6), 59.5f);
  EXPECT_FALSE(std::filesystem::exists(dir_ / (ExFile(kHorseA) + ".tmp")));
  const std::vector<std::string> lines = ExpansionSummaryLines(failed);
  EXPECT_EQ(lines, (std::vector<std::string>{"horses: 2, runs: 3, runs computed: 0, failed horses: 2",
                                             "first race 2024052605020111, this week's index:",
                                             "  01 2019100001 not recomputed", "  02 2019100002 not recomputed"}));
}

TEST_F(ExpansionStep, ManyFailedHorsesAreCountedAndOnlyTheFirstFewNamed) {
  std::string list;
  for (int i = 0; i < 1000; ++i) list += "\"X" + std::to_string(100000000 + i) + "\"\r\n";
  Write("KETTONUMTHISWEEKN.dat", list);
  const ExpansionResult r = Run();
  EXPECT_EQ(r.failedHorses.size(), 1000u);
  EXPECT_EQ(r.closing.Text(),
            "計算終了（失敗 1000頭: \"X100000000\" \"X100000001\" \"X100000002\" \"X100000003\" \"X100000004\" … ほか "
            "995件）");
}

}  // namespace
}  // namespace konshu
