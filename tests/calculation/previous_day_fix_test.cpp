#include "calculation/previous_day_fix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/descriptor_limit.h"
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

constexpr std::string_view kSecond = "2020100002";  // the second horse of the lists

struct Entry {
  std::string weight = "480";
  std::string timeDiff = "0012";
  std::string jockey = "01111";
  std::string jockeyBefore = "00000";
  std::string futan = "560";
  std::string futanBefore = "000";
};

// A runner record of the horse `pedigree`, whose file holds it.
std::string RunnerRecord(const Entry& e, std::string_view pedigree = "2020100001") {
  return RecordBuilder::Of("SE", '2')
      .Raw("PedigreeNo", pedigree)
      .Raw("Bataijuu", e.weight)
      .Raw("TimeDiff", e.timeDiff)
      .Raw("KishuCode", e.jockey)
      .Raw("KishuCodeBefore", e.jockeyBefore)
      .Text("KishuShortName", "今")
      .Text("KishuShortNameBefore", "前")
      .Raw("Futanjuryou", e.futan)
      .Raw("FutanjuryouBefore", e.futanBefore)
      .bytes();
}

std::string RaceRecord(char kind, std::string_view venue, std::string_view raceNo, std::string_view weather) {
  return RecordBuilder::Of("RA", kind)
      .Raw("RaceId", std::string("20240609") + std::string(venue) + "0301" + std::string(raceNo))
      .Raw("TenkoCode", weather)
      .Raw("TurfBabaCode", weather)
      .Raw("DirtBabaCode", weather)
      .bytes();
}

std::string PayoutRecord(std::string_view venue, std::string_view raceNo) {
  return RecordBuilder::Of("HR", '2')
      .Raw("RaceId", std::string("20240609") + std::string(venue) + "0301" + std::string(raceNo))
      .bytes();
}

std::string Join(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r;
  return s;
}

class PreviousDayFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFolder::Set(dir.path());
    std::filesystem::create_directories(dir / "UMAGOTOTHISWEEKN");
    // What step 2 leaves for a week without horses or races.
    Put("KETTONUMTHISWEEKN.dat", "");
    Put("RATHISWEEKNNEW.dat", "");
  }
  void Put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteFileBytes(dir / name, bytes)); }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(dir / name).value_or("<missing>"); }
  Record RecordOf(const std::string& name, const Layout& layout, int n) const {
    return Record(layout, Bytes(name).substr(static_cast<size_t>((n - 1) * layout.size()), static_cast<size_t>(layout.size())));
  }
  std::string Weather(int n) const {
    Record r = RecordOf("RATHISWEEKNNEW.dat", RaceDetailLayout(), n);
    return r.Get("TenkoCode") + r.Get("TurfBabaCode") + r.Get("DirtBabaCode");
  }

  TempDir dir;
  RecordingReporter reporter;
};

TEST_F(PreviousDayFixTest, LastRecordOfEachHorseLooksAsBeforeTheRace) {
  Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"2020100002\"\r\n\"2020100003\"\r\n");
  // One record: a first run.
  Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord({"502", "0015", "01111", "00000", "560", "000"}));
  // Three records: the last takes the weight of the second.
  const std::string three =
      RunnerRecord({"470"}, kSecond) + RunnerRecord({"476"}, kSecond) + RunnerRecord({"488", "-003"}, kSecond);
  Put("UMAGOTOTHISWEEKN/2020100002.dat", three);
  // No record at all.
  Put("UMAGOTOTHISWEEKN/2020100003.dat", "");

  const PreviousDayFixResult result = FixPreviousDay(reporter);

  const Layout& se = RaceRunnerLayout();
  const Record first = RecordOf("UMAGOTOTHISWEEKN/2020100001.dat", se, 1);
  EXPECT_EQ(first.Get("Bataijuu"), "440");
  EXPECT_EQ(first.Get("TimeDiff"), "0000");
  const Record last = RecordOf("UMAGOTOTHISWEEKN/2020100002.dat", se, 3);
  EXPECT_EQ(last.Get("Bataijuu"), "476");
  EXPECT_EQ(last.Get("TimeDiff"), "0000");
  // Only the last record changes.
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2020100002.dat").substr(0, 2 * 555), three.substr(0, 2 * 555));
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2020100003.dat"), "");
  EXPECT_EQ(result.horses.horsesFixed, 2);
  EXPECT_EQ(result.closing.Text(), "前日固定終了");
  EXPECT_EQ(reporter.LastStatus("Text1"), "前日固定終了");
}

TEST_F(PreviousDayFixTest, JockeyAndCarriedWeightBeforeAChangeComeBack) {
  struct Case {
    std::string jockeyBefore, futanBefore;
    std::string jockey, jockeyName, futan;  // expected
  };
  const std::vector<Case> cases = {
      {"00000", "000", "01111", "今", "560"},  // no change declared
      {"     ", "   ", "01111", "今", "560"},  // blanks read as 0
      {"01234", "000", "01234", "前", "560"},  // a change of jockey
      {"00000", "550", "01111", "今", "550"},  // a change of carried weight
  };
  const Layout& se = RaceRunnerLayout();
  for (const Case& c : cases) {
    Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n");
    Entry e;
    e.jockeyBefore = c.jockeyBefore;
    e.futanBefore = c.futanBefore;
    Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord(e));
    FixHorseEntryRecords();
    const Record r = RecordOf("UMAGOTOTHISWEEKN/2020100001.dat", se, 1);
    EXPECT_EQ(r.Get("KishuCode"), c.jockey) << c.jockeyBefore << "/" << c.futanBefore;
    EXPECT_EQ(r.Get("KishuShortName"), Utf8ToCp932(c.jockeyName) + std::string(6, ' '));
    EXPECT_EQ(r.Get("Futanjuryou"), c.futan);
  }
}

TEST_F(PreviousDayFixTest, BeforeTheResultsOnlyEntriesListRacesGetFineAndGood) {
  Put("RATHISWEEKNNEW.dat", Join({RaceRecord('1', "05", "01", "3"), RaceRecord('2', "05", "02", "3"),
                                  RaceRecord('5', "05", "03", "4"), RaceRecord('1', "06", "01", " "),
                                  RaceRecord('2', "06", "02", "2")}));
  Put("HRTHISWEEKN.dat", PayoutRecord("05", "02"));
  Put("RACETHISWEEKN.dat", "\"202406090502\"\r\n");

  const PreviousDayFixResult result = FixPreviousDay(reporter);

  EXPECT_FALSE(result.races.resultsFinal);
  EXPECT_EQ(Weather(1), "111");
  EXPECT_EQ(Weather(2), "333");
  EXPECT_EQ(Weather(3), "444");
  EXPECT_EQ(Weather(4), "111");
  EXPECT_EQ(Weather(5), "222");
  EXPECT_EQ(Bytes("RACETHISWEEKN.dat"), "\"202406090502\"\r\n");  // untouched before the results
  // The bar goes from 0 to 100 in steps of whole percent of the race records.
  std::vector<int64_t> bar;
  for (const auto& c : reporter.calls)
    if (c.kind == "progress") bar.push_back(c.value);
  EXPECT_EQ(bar, (std::vector<int64_t>{0, 20, 40, 60, 80, 100}));
}

TEST_F(PreviousDayFixTest, WithFinalResultsRacesWithPayoutsGetFineAndGoodAndAreListed) {
  const std::string races = Join({RaceRecord('7', "05", "01", "3"), RaceRecord('7', "05", "02", "3"),
                                  RaceRecord('1', "06", "01", "2"), RaceRecord('7', "06", "11", "4")});
  Put("RATHISWEEKNNEW.dat", races);
  // Payout-file order, not race order; race 05/02 has no payout record.
  Put("HRTHISWEEKN.dat", Join({PayoutRecord("06", "11"), PayoutRecord("05", "01")}));
  Put("RACETHISWEEKN.dat", "\"old\"\r\n\"older\"\r\n");

  const PreviousDayFixResult result = FixPreviousDay(reporter);

  EXPECT_TRUE(result.races.resultsFinal);
  EXPECT_EQ(Weather(1), "111");
  EXPECT_EQ(Weather(2), "333");
  EXPECT_EQ(Weather(3), "222");  // kind "1" without a payout keeps its weather after the results
  EXPECT_EQ(Weather(4), "111");
  EXPECT_EQ(Bytes("RACETHISWEEKN.dat"), "\"202406090611\"\r\n\"202406090501\"\r\n");
  // Nothing but the three fields changed.
  const std::string after = Bytes("RATHISWEEKNNEW.dat");
  ASSERT_EQ(after.size(), races.size());
  const Field weather = RaceDetailLayout()["TenkoCode"];
  for (size_t i = 0; i < races.size(); ++i) {
    const int pos = static_cast<int>(i % 1272) + 1;
    if (pos >= weather.pos && pos < weather.pos + 3) continue;
    ASSERT_EQ(after[i], races[i]) << "byte " << i;
  }
}

TEST_F(PreviousDayFixTest, ACancelledRaceDeliveredAfterTheResultsLeavesThemFinal) {
  // The cancellation (data kind 9) sorts last; the record before it decides.
  Put("RATHISWEEKNNEW.dat", Join({RaceRecord('7', "05", "01", "3"), RaceRecord('9', "05", "02", "3")}));
  Put("HRTHISWEEKN.dat", Join({PayoutRecord("05", "01")}));
  const PreviousDayFixResult result = FixPreviousDay(reporter);
  EXPECT_TRUE(result.races.resultsFinal);
  EXPECT_EQ(Weather(1), "111");
  EXPECT_EQ(Weather(2), "333");
}

TEST_F(PreviousDayFixTest, MissingOrBadInputsSkipWhatCannotBeDoneAndSayWhat) {
  // No list, no race file: nothing is fixed or made, and the text names both.
  std::filesystem::remove(dir / "KETTONUMTHISWEEKN.dat");
  std::filesystem::remove(dir / "RATHISWEEKNNEW.dat");
  PreviousDayFixResult none = FixPreviousDay(reporter);
  EXPECT_TRUE(none.horses.listMissing);
  EXPECT_EQ(none.races.racesFixed, 0);
  EXPECT_EQ(none.closing.Text(),
            "前日固定終了（読めない入力ファイル: KETTONUMTHISWEEKN.dat（ファイルがありません） "
            "RATHISWEEKNNEW.dat（ファイルがありません））（ファイルは何も書いていません）");
  EXPECT_FALSE(std::filesystem::exists(dir / "RATHISWEEKNNEW.dat"));
  Put("RATHISWEEKNNEW.dat", "");

  // A line without a value is no horse: it is named, not dropped unseen.
  Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\r\n");
  Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord({}));
  PreviousDayFixResult empty = FixPreviousDay(reporter);
  EXPECT_EQ(empty.horses.badNumbers, (std::vector<std::string>{""}));
  EXPECT_EQ(empty.horses.horsesFixed, 1);
  EXPECT_EQ(empty.closing.Text(), "前日固定終了（血統登録番号が10桁の数字でない 1 件を飛ばしました: \"\"）");

  // A list entry that is no pedigree number never becomes a file name.
  Put("KETTONUMTHISWEEKN.dat", "\"../../etc1\"\r\n\"2020100001\"\r\n");
  Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord({}));
  PreviousDayFixResult bad = FixPreviousDay(reporter);
  EXPECT_EQ(bad.horses.badNumbers, (std::vector<std::string>{"../../etc1"}));
  EXPECT_EQ(bad.horses.horsesFixed, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "etc1.dat"));
  EXPECT_NE(bad.closing.Text().find("../../etc1"), std::string::npos) << bad.closing.Text();
}

// The list is empty while step 2 found horses: the horses were not fixed,
// and the closing text says so. An empty week is no failure.
TEST_F(PreviousDayFixTest, EmptyHorseListIsNamedWhenStepTwoFoundHorses) {
  struct Case {
    const char* name;
    bool masters;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"horses found", true, "前日固定終了（KETTONUMTHISWEEKN.datが空のため馬の記録は固定していません）"},
      {"empty week", false, "前日固定終了"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("KETTONUMTHISWEEKN.dat", "");
    Put("UMTHISWEEKNNEW.dat", c.masters ? RecordBuilder::Of("UM", '1').Raw("PedigreeNo", "2020100001").bytes() : "");
    const PreviousDayFixResult result = FixPreviousDay(reporter);
    EXPECT_EQ(result.closing.Text(), c.text);
    EXPECT_EQ(result.Failed(), c.masters);
    EXPECT_EQ(reporter.LastStatus("Text1"), c.text);
  }
}

// A horse's file that holds records of another horse (as a power cut can
// leave a file written into another's space) is named with whose records
// they are and left as it is; the other horses are fixed.
TEST_F(PreviousDayFixTest, AFileHoldingAnotherHorsesRecordsIsNamedAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::string records;  // the second horse's file
    std::string note;     // after its name in the closing text
  };
  const std::string own = RunnerRecord({"470"}, kSecond);
  const std::vector<Case> cases = {
      {"the first horse's file", RunnerRecord({"470"}) + RunnerRecord({"476"}), "（他の馬 2020100001 のレコードがあります）"},
      {"a record of a third horse among its own", own + RunnerRecord({"476"}, "2020100003") + own,
       "（他の馬 2020100003 のレコードがあります）"},
      {"a record never written", std::string(555, '\0') + own, "（この馬のものでないレコードがあります）"},
      {"a record never written among its own", own + std::string(555, '\0') + own,
       "（この馬のものでないレコードがあります）"},
      // The horse's own number in a record that is no runner record.
      {"a record of another kind", own + "RA" + own.substr(2), "（種別の違うレコードがあります）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"2020100002\"\r\n");
    Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord({"502"}));
    Put("UMAGOTOTHISWEEKN/2020100002.dat", c.records);
    const PreviousDayFixResult result = FixPreviousDay(reporter);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.horses.horsesFixed, 1);
    EXPECT_EQ(RecordOf("UMAGOTOTHISWEEKN/2020100001.dat", RaceRunnerLayout(), 1).Get("Bataijuu"), "440");
    EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2020100002.dat"), c.records);
    EXPECT_EQ(result.closing.Text(),
              "前日固定終了（固定できなかった個別ファイル 1 件: UMAGOTOTHISWEEKN/2020100002.dat" + c.note + "）");
  }
}

// What the step is built from, the horse list, the sorted race file and,
// once the results are final, the payouts, is read whole or not at all: one
// that is not there, is a folder, is cut mid-record or mid-line or has
// records ended by LF alone (or, for the payouts of final results, is
// empty) is named with why, and nothing is written: the race key list keeps
// what it had.
TEST_F(PreviousDayFixTest, AnInputTheStepIsBuiltFromThatIsNotWholeStopsItBeforeItWrites) {
  const std::string list = "\"2020100001\"\r\n";
  const std::string runner = RunnerRecord({"502"});
  const std::string final = Join({RaceRecord('7', "05", "01", "3"), RaceRecord('7', "05", "02", "3")});
  const std::string payouts = PayoutRecord("05", "01");
  auto lf = [](std::string records, size_t length) {
    for (size_t end = length; end <= records.size(); end += length) records[end - 2] = ' ';  // "\r\n" -> " \n"
    return records;
  };
  // A record of `records` (of `length` bytes) put between the first and the
  // rest: one of zero bytes, or the first record marked as of another kind.
  auto between = [](const std::string& records, size_t length, const std::string& middle) {
    return records.substr(0, length) + middle + records.substr(length);
  };
  auto otherKind = [](std::string record) { return record.replace(0, 2, "SE"); };
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;  // "<folder>": a folder in the file's place; "<absent>": no file
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"list absent", "KETTONUMTHISWEEKN.dat", "<absent>", "（ファイルがありません）"},
      {"list a folder", "KETTONUMTHISWEEKN.dat", "<folder>", "（フォルダです）"},
      {"list cut mid-line", "KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"20201", "（最後の行に行末がありません）"},
      {"list with a line of NUL bytes", "KETTONUMTHISWEEKN.dat", list + std::string(12, '\0') + "\r\n",
       "（NULバイトがあります）"},
      {"races absent", "RATHISWEEKNNEW.dat", "<absent>", "（ファイルがありません）"},
      {"races a folder", "RATHISWEEKNNEW.dat", "<folder>", "（フォルダです）"},
      {"races cut", "RATHISWEEKNNEW.dat", final.substr(0, 1272 + 600), "（長さがレコードの倍数ではありません）"},
      {"races with LF ends", "RATHISWEEKNNEW.dat", lf(final, 1272), "（レコードの終わりがCR LFではありません）"},
      {"races with a record of another kind", "RATHISWEEKNNEW.dat", between(final, 1272, otherKind(final.substr(0, 1272))),
       "（種別の違うレコードがあります）"},
      {"races with a record of zero bytes", "RATHISWEEKNNEW.dat", between(final, 1272, std::string(1272, '\0')),
       "（種別の違うレコードがあります）"},
      {"payouts absent", "HRTHISWEEKN.dat", "<absent>", "（ファイルがありません）"},
      {"payouts empty", "HRTHISWEEKN.dat", "", "（ファイルが空です）"},
      {"payouts a folder", "HRTHISWEEKN.dat", "<folder>", "（フォルダです）"},
      {"payouts cut", "HRTHISWEEKN.dat", payouts.substr(0, 700), "（長さがレコードの倍数ではありません）"},
      {"payouts with LF ends", "HRTHISWEEKN.dat", lf(payouts, 719), "（レコードの終わりがCR LFではありません）"},
      {"payouts with a record of another kind", "HRTHISWEEKN.dat", between(payouts + payouts, 719, otherKind(payouts)),
       "（種別の違うレコードがあります）"},
      {"payouts with a record of zero bytes", "HRTHISWEEKN.dat", between(payouts + payouts, 719, std::string(719, '\0')),
       "（種別の違うレコードがあります）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir / "UMAGOTOTHISWEEKN");
    Put("KETTONUMTHISWEEKN.dat", list);
    Put("UMAGOTOTHISWEEKN/2020100001.dat", runner);
    Put("RATHISWEEKNNEW.dat", final);
    Put("HRTHISWEEKN.dat", payouts);
    Put("RACETHISWEEKN.dat", "\"old\"\r\n");
    std::filesystem::remove(dir / c.file);
    if (c.bytes == "<folder>") {
      std::filesystem::create_directories(dir / c.file);
    } else if (c.bytes != "<absent>") {
      Put(c.file, c.bytes);
    }
    const auto before = testing::FolderContents(dir.path());
    const PreviousDayFixResult result = FixPreviousDay(reporter);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.closing.Text(), std::string("前日固定終了（読めない入力ファイル: ") + c.file + c.reason +
                                      "）（ファイルは何も書いていません）");
    EXPECT_EQ(reporter.LastStatus("Text1"), result.closing.Text());
    EXPECT_EQ(testing::FolderContents(dir.path()), before);
  }
}

// A horse's file is an input of that horse alone: one that is not there, is
// a folder, is cut mid-record or has records ended by LF alone is named with
// why and left as it is (a missing one is never made); the others are fixed.
TEST_F(PreviousDayFixTest, AHorseFileThatIsNotWholeIsNamedAndLeftAsItIs) {
  const std::string own = RunnerRecord({"470"}, kSecond) + RunnerRecord({"476"}, kSecond);
  std::string lf = own;
  lf[555 - 2] = ' ';
  struct Case {
    const char* name;
    std::string bytes;  // the second horse's file; "<folder>", "<absent>"
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"absent", "<absent>", "（ファイルがありません）"},
      {"a folder", "<folder>", "（フォルダです）"},
      {"cut mid-record", own.substr(0, 555 + 300), "（長さがレコードの倍数ではありません）"},
      {"LF record ends", lf, "（レコードの終わりがCR LFではありません）"},
  };
  const std::string second = "UMAGOTOTHISWEEKN/2020100002.dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"2020100002\"\r\n");
    Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord({"502"}));
    std::filesystem::remove_all(dir / second);
    if (c.bytes == "<folder>") {
      std::filesystem::create_directories(dir / second);
    } else if (c.bytes != "<absent>") {
      Put(second, c.bytes);
    }
    const auto before = testing::FolderContents(dir / "UMAGOTOTHISWEEKN");
    const PreviousDayFixResult result = FixPreviousDay(reporter);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.horses.horsesFixed, 1);
    EXPECT_EQ(RecordOf("UMAGOTOTHISWEEKN/2020100001.dat", RaceRunnerLayout(), 1).Get("Bataijuu"), "440");
    EXPECT_EQ(result.closing.Text(), "前日固定終了（固定できなかった個別ファイル 1 件: " + second + c.reason + "）");
    EXPECT_EQ(testing::FolderContents(dir / "UMAGOTOTHISWEEKN").count("2020100002.dat"), c.bytes == "<absent>" ? 0u : 1u);
    std::map<std::string, std::string> after = testing::FolderContents(dir / "UMAGOTOTHISWEEKN");
    after.erase("2020100001.dat");
    std::map<std::string, std::string> kept = before;
    kept.erase("2020100001.dat");
    EXPECT_EQ(after, kept);
  }
}

// Few file descriptors: the inputs that cannot be opened are named with the
// system's reason, and nothing is written.
TEST_F(PreviousDayFixTest, InputsThatCannotBeOpenedForWantOfDescriptorsStopTheStep) {
  Put("KETTONUMTHISWEEKN.dat", "\"2020100002\"\r\n");
  Put("UMAGOTOTHISWEEKN/2020100002.dat", RunnerRecord({"470"}, kSecond));
  Put("RATHISWEEKNNEW.dat", RaceRecord('1', "05", "01", "3"));
  const auto before = testing::FolderContents(dir.path());
  PreviousDayFixResult result;
  {
    testing::DescriptorLimit few(0);
    result = FixPreviousDay(reporter);
  }
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(result.closing.Text(),
            "前日固定終了（読めない入力ファイル: KETTONUMTHISWEEKN.dat（ファイルを開きすぎです） "
            "RATHISWEEKNNEW.dat（ファイルを開きすぎです））（ファイルは何も書いていません）");
  EXPECT_EQ(testing::FolderContents(dir.path()), before);
}

// One run opens each of its inputs once: the horse list, the sorted races,
// the payouts of final results and each horse's file, which it reads and
// rewrites through the one descriptor.
TEST_F(PreviousDayFixTest, ARunOpensEachInputOnce) {
  Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"2020100002\"\r\n");
  Put("UMAGOTOTHISWEEKN/2020100001.dat", RunnerRecord({"502"}));
  Put("UMAGOTOTHISWEEKN/2020100002.dat", RunnerRecord({"470"}, kSecond) + RunnerRecord({"476"}, kSecond));
  Put("RATHISWEEKNNEW.dat", RaceRecord('7', "05", "01", "3"));
  Put("HRTHISWEEKN.dat", PayoutRecord("05", "01"));
  std::map<std::string, int> opened;
  {
    const testing::OpenCounter opens;
    ASSERT_EQ(FixPreviousDay(reporter).closing.Text(), "前日固定終了");
    opened = opens.Opens();
  }
  const std::vector<std::string> inputs = {"KETTONUMTHISWEEKN.dat", "RATHISWEEKNNEW.dat", "HRTHISWEEKN.dat",
                                           "UMAGOTOTHISWEEKN/2020100001.dat", "UMAGOTOTHISWEEKN/2020100002.dat"};
  for (const std::string& file : inputs) EXPECT_EQ(opened[(dir / file).string()], 1) << file;
  EXPECT_EQ(opened.size(), inputs.size()) << ::testing::PrintToString(opened);
}

// The last record is rewritten in place; a run cut short in the middle of
// that write leaves a record that a second run makes whole again.
TEST_F(PreviousDayFixTest, RunningAgainRestoresALastRecordLeftHalfWritten) {
  Put("KETTONUMTHISWEEKN.dat", "\"2020100002\"\r\n");
  const std::string before = RunnerRecord({"470"}, kSecond) + RunnerRecord({"476"}, kSecond) +
                             RunnerRecord({"488", "-003", "01111", "02222", "560", "570"}, kSecond);
  Put("UMAGOTOTHISWEEKN/2020100002.dat", before);
  FixPreviousDay(reporter);
  const std::string fixed = Bytes("UMAGOTOTHISWEEKN/2020100002.dat");
  ASSERT_NE(fixed, before);

  // The first half of the last record new, the rest as delivered.
  const size_t half = 2 * 555 + 555 / 2;
  Put("UMAGOTOTHISWEEKN/2020100002.dat", fixed.substr(0, half) + before.substr(half));
  const PreviousDayFixResult again = FixPreviousDay(reporter);
  EXPECT_FALSE(again.Failed());
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2020100002.dat"), fixed);
}

// A full disk: the files that could not be rewritten whole stay as they were.
TEST_F(PreviousDayFixTest, FullDiskLeavesTheFilesAsTheyWereAndNamesThem) {
  Put("KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"2020100002\"\r\n");
  const std::string one = RunnerRecord({"502"});
  const std::string three =
      RunnerRecord({"470"}, kSecond) + RunnerRecord({"476"}, kSecond) + RunnerRecord({"488"}, kSecond);
  Put("UMAGOTOTHISWEEKN/2020100001.dat", one);
  Put("UMAGOTOTHISWEEKN/2020100002.dat", three);
  const std::string races = RaceRecord('1', "05", "01", "3") + RaceRecord('1', "05", "02", "3");
  Put("RATHISWEEKNNEW.dat", races);

  PreviousDayFixResult result;
  {
    testing::FileSizeLimit disk(1000);  // one runner record fits, three and two races do not
    result = FixPreviousDay(reporter);
  }
  EXPECT_TRUE(result.Failed());
  EXPECT_EQ(result.horses.horsesFixed, 1);
  EXPECT_EQ(RecordOf("UMAGOTOTHISWEEKN/2020100001.dat", RaceRunnerLayout(), 1).Get("Bataijuu"), "440");
  EXPECT_EQ(Bytes("UMAGOTOTHISWEEKN/2020100002.dat"), three);
  EXPECT_EQ(Bytes("RATHISWEEKNNEW.dat"), races);
  EXPECT_EQ(result.closing.Text(),
            "前日固定終了（固定できなかった個別ファイル 1 件: UMAGOTOTHISWEEKN/2020100002.dat）"
            "（RATHISWEEKNNEW.datに書き戻せなかったレース 2 件）");
}

}  // namespace
}  // namespace konshu
