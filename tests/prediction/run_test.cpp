// The whole run on a small week: its status texts, the payout record of
// each race, the closing text, and the window it fills.
#include "prediction/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/textlines.h"
#include "prediction/week_fixture.h"
#include "support/recording_reporter.h"

namespace konshu {
namespace {

using testing::PayoutRecord;
using testing::PredictionFolder;
using testing::RaceRecord;
using testing::RecordingReporter;
using testing::RunnerRecord;

const std::string kRace1 = "2024052605020201", kRace2 = "2024052606020211";

class SmallWeek : public ::testing::Test {
 protected:
  void WriteWeek(char kind) {
    folder_.Write("RATHISWEEKNNEW.dat", {RaceRecord(kind, kRace1).bytes(), RaceRecord(kind, kRace2).bytes()});
    folder_.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                         RunnerRecord(kRace1, "02", "2020100002").bytes(),
                                         RunnerRecord(kRace2, "01", "2020100003").bytes()});
  }
  PredictionsRunResult Run() { return RunPredictions(state_, reporter_); }

  PredictionFolder folder_;
  PredictionsState state_;
  RecordingReporter reporter_;
};

TEST_F(SmallWeek, EachRaceShowsItsStatusAfterOnePumpAndACleanRunSaysSoExactly) {
  WriteWeek('2');
  const PredictionsRunResult r = Run();
  EXPECT_EQ(r.closingText, "予想･結果終了");
  EXPECT_EQ(reporter_.StatusTexts("Text5"),
            (std::vector<std::string>{"20240526東京01R予想中", "20240526中山11R予想中"}));
  ASSERT_EQ(reporter_.calls.size(), 4u);
  EXPECT_EQ(reporter_.calls[0].kind, "pump");
  EXPECT_EQ(reporter_.calls[2].kind, "pump");
  EXPECT_EQ(state_.RaceCount, 2);
  EXPECT_EQ(state_.List1Items.size(), 2u);
  EXPECT_EQ(state_.HorseCount, 1);  // the last race's lists stay
  EXPECT_EQ(state_.CurrentRaceKey(), "202405260611");
  EXPECT_EQ(state_.CurrentVenueDayKey(), "20240526060202");
  EXPECT_EQ(state_.CurrentRaceNo(), "11");
  EXPECT_EQ(r.firstRaceLines.size(), 2u);
  EXPECT_EQ(SplitLines(folder_.Read("KAIME/202405260501SORT.dat")).size(), 2u);
  // Before the results no payout record exists: the buffer is zero bytes.
  EXPECT_EQ(state_.HrRecordBuf.bytes(), std::string(719, '\0'));
}

TEST_F(SmallWeek, WithResultsEachRaceReadsItsOwnPayoutRecord) {
  WriteWeek('7');
  folder_.Write("HRTHISWEEKN.dat", {PayoutRecord(kRace1), PayoutRecord(kRace2)});
  Run();
  EXPECT_EQ(state_.ResultsFinal, 1);
  EXPECT_EQ(state_.HrRecordBuf.Get("RaceId"), kRace2);
  EXPECT_EQ(state_.List1Items[1].substr(state_.List1Items[1].size() - 23), "R          202405260611");
}

TEST_F(SmallWeek, TheClosingTextNamesWhatWasSkippedOrNotWritten) {
  WriteWeek('2');
  folder_.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                       RunnerRecord(kRace1, "2x", "2020100002").bytes()});
  std::filesystem::remove_all(folder_ / "KAIME");
  const PredictionsRunResult r = Run();
  EXPECT_EQ(r.closingText.rfind("予想･結果終了（", 0), 0u) << r.closingText;
  EXPECT_NE(r.closingText.find("202405260501/2x/2020100002"), std::string::npos) << r.closingText;
  EXPECT_NE(r.closingText.find("KAIME\\202405260501SORT.dat"), std::string::npos) << r.closingText;
}

TEST(PredictionsWindowSpec, CaptionAndPlaces) {
  const PredictionsWindowSpec& w = PredictionsWindow();
  EXPECT_EQ(w.name, "YOSOKEKKATHISWEEKNWKT");
  EXPECT_EQ(w.caption, "予想・結果  Ver.2026.5.18WKT");
  EXPECT_EQ(w.width, 13890);
  EXPECT_EQ(w.height, 8505);
  EXPECT_EQ(w.listLeft, 240);
  EXPECT_EQ(w.listTop, 360);
  EXPECT_EQ(w.listWidth, 3255);
  EXPECT_EQ(w.listHeight, 7440);
}

}  // namespace
}  // namespace konshu
