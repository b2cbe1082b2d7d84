// The race list: which race records are listed, one row per race, the
// list item, the race table's columns and the list files.
#include "prediction/race_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/textlines.h"
#include "prediction/week_fixture.h"

namespace konshu {
namespace {

using testing::PayoutRecord;
using testing::PredictionFolder;
using testing::RaceRecord;

// Race ids: 26 May 2024 at Tokyo (05), 2nd meeting, 2nd day, race rr.
std::string Tokyo(const std::string& rr, const std::string& date = "20240526") { return date + "050202" + rr; }
// The key is the date and course (first ten characters) plus the race number (last two):
// 2024052605020211 gives 202405260511.
std::string KeyOf(const std::string& id) { return id.substr(0, 10) + id.substr(14, 2); }

// What one BuildRaceList call leaves: the week's state and the problems it noted.
struct Listed {
  PredictionsState state;
  RunProblems problems;
};

// BuildRaceList takes no folder; the argument only ties each call to a folder that has been
// written.
Listed Build(const PredictionFolder&) {
  Listed l;
  BuildRaceList(l.state, l.problems);
  return l;
}

// The named file of the folder, split into its lines.
std::vector<std::string> Lines(const PredictionFolder& folder, const std::string& name) {
  return SplitLines(folder.Read(name));
}

// Before the results, only kinds 2 to 6 are listed: kinds 1, 7 and 9 are dropped, and race 02,
// given twice, is listed once at its first place.
TEST(RaceList, BeforeResultsKindsTwoToSixAreListedOnceInFileOrder) {
  PredictionFolder folder;
  folder.Write("RATHISWEEKNNEW.dat",
               {RaceRecord('1', Tokyo("01")).bytes(), RaceRecord('2', Tokyo("02")).bytes(),
                RaceRecord('7', Tokyo("03")).bytes(), RaceRecord('3', Tokyo("04")).bytes(),
                RaceRecord('4', Tokyo("02")).Text("RaceName", "後の名前").bytes(),
                RaceRecord('5', Tokyo("05")).bytes(), RaceRecord('6', Tokyo("06")).bytes(),
                RaceRecord('9', Tokyo("07")).bytes()});
  Listed l = Build(folder);
  // ResultsFinal stays 0 because the last record other than a kind 9 is of kind 6, not 7.
  EXPECT_EQ(l.state.ResultsFinal, 0);  // the last record that is no cancellation is of kind 6
  ASSERT_EQ(l.state.RaceCount, 4);
  // RaceKeys counts races from 1; entry 0 is an empty string.
  EXPECT_EQ(l.state.RaceKeys, (std::vector<std::string>{"", KeyOf(Tokyo("02")), KeyOf(Tokyo("04")),
                                                       KeyOf(Tokyo("05")), KeyOf(Tokyo("06"))}));
  // Race 02's row comes from its last listed record.
  EXPECT_EQ(Cp932ToUtf8(l.state.RaceInfo[1][kInfoRaceTitle]), "後の名前" + std::string(8, ' '));
  EXPECT_EQ(l.state.List1Items.size(), 4u);
  EXPECT_EQ(Lines(folder, "RACETHISWEEKN.dat").size(), 4u);
  EXPECT_EQ(Lines(folder, "RACETHISWEEKNSYOSAI.dat").size(), 4u);
  // RACEID.txt holds the whole 16-character ids, in listing order.
  EXPECT_EQ(Lines(folder, "SOKUDO/RACEID.txt"),
            (std::vector<std::string>{Tokyo("02"), Tokyo("04"), Tokyo("05"), Tokyo("06")}));
  EXPECT_TRUE(l.problems.Empty());
}

// From the end, kind 9 records are passed over; the results are final only if the first other
// record is a kind 7, so an empty list is not final.
TEST(RaceList, FinalResultsComeFromTheLastRecordThatIsNoCancellation) {
  EXPECT_TRUE(ResultsAreFinal({"2", "7", "9"}));
  EXPECT_TRUE(ResultsAreFinal({"2", "7"}));
  EXPECT_FALSE(ResultsAreFinal({"7", "2"}));
  EXPECT_FALSE(ResultsAreFinal({"2", "9"}));
  EXPECT_FALSE(ResultsAreFinal({"9"}));
  EXPECT_FALSE(ResultsAreFinal({}));
}

// The week ends in kind 7 then kind 9, so the results are final and the races come from the payout
// file: three payouts give three races, and Sunday's race 2 has none.
TEST(RaceList, MondayShapedWeekGivesOneRowPerRaceInPayoutOrder) {
  PredictionFolder folder;
  const std::string sat1 = Tokyo("01", "20240525"), sat2 = Tokyo("02", "20240525");
  const std::string sun1 = Tokyo("01"), sun2 = Tokyo("02");
  folder.Write("RATHISWEEKNNEW.dat",
               {RaceRecord('2', sat1).bytes(), RaceRecord('2', sat2).bytes(), RaceRecord('7', sat1).bytes(),
                RaceRecord('7', sat2).Raw("TenkoCode", "2").bytes(), RaceRecord('2', sun1).bytes(),
                RaceRecord('2', sun2).bytes(), RaceRecord('7', sun1).bytes(), RaceRecord('9', sun2).bytes()});
  folder.Write("HRTHISWEEKN.dat", {PayoutRecord(sat1), PayoutRecord(sat2), PayoutRecord(sun1)});
  Listed l = Build(folder);
  EXPECT_EQ(l.state.ResultsFinal, 1);
  ASSERT_EQ(l.state.RaceCount, 3);
  const std::vector<std::string> details = Lines(folder, "RACETHISWEEKNSYOSAI.dat");
  const std::vector<std::string> ids = Lines(folder, "SOKUDO/RACEID.txt");
  ASSERT_EQ(details.size(), 3u);
  ASSERT_EQ(ids.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    const std::string& key = l.state.RaceKeys[static_cast<size_t>(i)];
    EXPECT_EQ(l.state.RaceInfo[static_cast<size_t>(i)][kInfoRaceKey], key);
    EXPECT_EQ(SplitLine(details[static_cast<size_t>(i - 1)])[0], key);
    EXPECT_EQ(KeyOf(ids[static_cast<size_t>(i - 1)]), key);
    // Payout record i belongs to race i, because the races are listed in payout order.
    EXPECT_EQ(l.state.PayoutRecordNos[static_cast<size_t>(i)], i);
    // Every list item ends with its race's 12-character key.
    EXPECT_EQ(l.state.List1Items[static_cast<size_t>(i - 1)].substr(l.state.List1Items[static_cast<size_t>(i - 1)].size() - 12), key);
  }
  // Saturday's race 2 is described by its kind-7 record.
  EXPECT_EQ(Cp932ToUtf8(l.state.RaceInfo[2][kInfoWeatherGoing]), "曇良");
}

// A payout for a race with no race record still counts as race 2, with an empty row and no detail
// line, so race 3 keeps row 3.
TEST(RaceList, ARaceWithoutARaceRecordGetsAnEmptyRowAndNoLineAndNoOtherRowMoves) {
  PredictionFolder folder;
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('7', Tokyo("01")).bytes(), RaceRecord('7', Tokyo("03")).bytes()});
  folder.Write("HRTHISWEEKN.dat", {PayoutRecord(Tokyo("01")), PayoutRecord(Tokyo("02")), PayoutRecord(Tokyo("03"))});
  Listed l = Build(folder);
  ASSERT_EQ(l.state.RaceCount, 3);
  EXPECT_EQ(l.state.RaceInfo[1][kInfoRaceKey], KeyOf(Tokyo("01")));
  EXPECT_EQ(l.state.RaceInfo[2], RaceInfoRow{});
  EXPECT_EQ(l.state.RaceInfo[3][kInfoRaceKey], KeyOf(Tokyo("03")));
  EXPECT_EQ(Lines(folder, "RACETHISWEEKNSYOSAI.dat").size(), 2u);
  EXPECT_EQ(l.state.List1Items.size(), 3u);
}

// The key of the middle id is not twelve digits, so the race is skipped and named by its key; race
// 03 moves up to place 2.
TEST(RaceList, KeysThatAreNotTwelveDigitsSkipTheirRace) {
  PredictionFolder folder;
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', Tokyo("01")).bytes(),
                                      RaceRecord('2', "2024052605020../").bytes(), RaceRecord('2', Tokyo("03")).bytes()});
  Listed l = Build(folder);
  ASSERT_EQ(l.state.RaceCount, 2);
  EXPECT_EQ(l.state.RaceKeys[2], KeyOf(Tokyo("03")));
  EXPECT_EQ(l.problems.Items(run_notes::kSkippedRaceKeys), (std::vector<std::string>{"2024052605./"}));
}

// The item is the date, course code and name, meeting, day and race number, then blanks and the
// key; final results add one more blank.
TEST(RaceList, TheListItem) {
  EXPECT_EQ(Cp932ToUtf8(RaceListItem("2024052605020211", Utf8ToCp932("東京"), false)),
            "2024年05月26日05東京02回02日11R         202405260511");
  EXPECT_EQ(Cp932ToUtf8(RaceListItem("2024052605020211", Utf8ToCp932("東京"), true)),
            "2024年05月26日05東京02回02日11R          202405260511");
  // Course 99 with no name keeps its code and leaves the name out.
  EXPECT_EQ(Cp932ToUtf8(RaceListItem("2024052699020211", "", false)),
            "2024年05月26日9902回02日11R         202405269911");
  // What the list shows of them.
  for (bool final : {false, true})
    EXPECT_EQ(Cp932ToUtf8(std::string(RaceListLabel(RaceListItem("2024052605020211", Utf8ToCp932("東京"), final)))),
              "2024年05月26日05東京02回02日11R");
  // The label is the item up to its blanks; a bare key gives an empty label.
  EXPECT_EQ(RaceListLabel("202405260511"), "");
}

TEST(RaceList, RaceTableColumns) {
  PredictionFolder folder;
  CodeTable table;
  ASSERT_TRUE(LoadCodeTable(folder / "JRACODE/CodeTable.csv", table));
  auto row = [&](const testing::RecordBuilder& b) {
    return RaceDetailRow(b.record(), RaceCodeNamesOf(table, b.record()));
  };
  const RaceInfoRow r = row(RaceRecord('2', Tokyo("01")));
  EXPECT_EQ(r[kInfoRaceKey], "202405260501");
  EXPECT_EQ(r[kInfoRaceNumber], "1");
  EXPECT_EQ(r[kInfoStartTime], "1540");
  EXPECT_EQ(r[kInfoRaceNo], "01");
  // A short name keeps the field's own blanks up to the 12-character width.
  EXPECT_EQ(Cp932ToUtf8(r[kInfoRaceTitle]), "日本ダービー      ");  // the field's own blanks follow a short name
  EXPECT_EQ(Cp932ToUtf8(r[kInfoRaceType]), "サラ系３歳上");
  EXPECT_EQ(Cp932ToUtf8(r[kInfoCondition]), "未勝利");
  EXPECT_EQ(Cp932ToUtf8(r[kInfoGrade]), "Ｇ１（重");
  EXPECT_EQ(Cp932ToUtf8(r[kInfoSurface]), "芝");
  EXPECT_EQ(r[kInfoDistance], "1600");
  EXPECT_EQ(r[kInfoRaceLevel], "SD");
  EXPECT_EQ(Cp932ToUtf8(r[kInfoWeatherGoing]), "晴良");
  // Column 12 is left empty.
  EXPECT_EQ(r[12], "");

  EXPECT_EQ(Cp932ToUtf8(row(RaceRecord('2', Tokyo("12")).Raw("GradeCode", "B"))[kInfoGrade]), "Ｇ２");
  // An empty name gives 12 half-width blanks, but a name of 12 full-width blanks gives an empty
  // title.
  EXPECT_EQ(row(RaceRecord('2', Tokyo("12")).Text("RaceName", ""))[kInfoRaceTitle], std::string(12, ' '));
  EXPECT_EQ(row(RaceRecord('2', Tokyo("12")).Text("RaceName", "　　　　　　　　　　　　"))[kInfoRaceTitle], "");
  // A 15-character name is cut to its first 12 characters.
  EXPECT_EQ(Cp932ToUtf8(row(RaceRecord('2', Tokyo("12")).Text("RaceName", "あいうえおかきくけこさしすせそ"))[kInfoRaceTitle]),
            "あいうえおかきくけこさし");
  // Track 24 (dirt) takes the dirt going, 51 (jumps) the turf going.
  EXPECT_EQ(Cp932ToUtf8(row(RaceRecord('2', Tokyo("12")).Raw("TrackCode", "24"))[kInfoWeatherGoing]), "晴重");
  EXPECT_EQ(Cp932ToUtf8(row(RaceRecord('2', Tokyo("12")).Raw("TrackCode", "24"))[kInfoSurface]), "ダ");
  EXPECT_EQ(Cp932ToUtf8(row(RaceRecord('2', Tokyo("12")).Raw("TrackCode", "51"))[kInfoWeatherGoing]), "晴良");
}

// An earlier run's three lines are replaced, not appended to: one race gives one line.
TEST(RaceList, ListFilesHoldOneLinePerRaceAfterAnEarlierRun) {
  PredictionFolder folder;
  folder.Write("RACETHISWEEKN.dat", {"\"old\"\r\n\"old\"\r\n\"old\"\r\n"});
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', Tokyo("01")).bytes()});
  Build(folder);
  EXPECT_EQ(folder.Read("RACETHISWEEKN.dat"), "\"202405260501\"\r\n");
  EXPECT_EQ(folder.Read("SOKUDO/RACEID.txt"), Tokyo("01") + "\r\n");
}

// With no week files nothing is listed and neither file is created, but the detail file is written
// and reads back empty.
TEST(RaceList, MissingWeekFilesListNothingAndAreNotCreated) {
  PredictionFolder folder;
  Listed l = Build(folder);
  EXPECT_EQ(l.state.RaceCount, 0);
  EXPECT_EQ(l.state.ResultsFinal, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "RATHISWEEKNNEW.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder / "HRTHISWEEKN.dat"));
  EXPECT_EQ(folder.Read("RACETHISWEEKNSYOSAI.dat"), "");
}

}  // namespace
}  // namespace konshu
