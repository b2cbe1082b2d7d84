#include "acquisition/week_odds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "common/paths.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;
using testing::WriteReplayFile;

std::string Odds(const char* type, const std::string& raceId) {
  return RecordBuilder::Of(type, '1').Raw("RaceId", raceId).bytes();
}

class WeekOddsTest : public ::testing::Test {
 protected:
  void SetUp() override { AppFolder::Set(app.path()); }
  std::filesystem::path File(const std::string& name) const { return root.path() / "TOKURACETCOVRCOV" / name; }
  void Conf(const std::string& text) { ASSERT_TRUE(WriteFileBytes(root.path() / "replay.conf", text)); }
  std::string Bytes(const char* name) const { return ReadFileBytes(app.path() / name).value_or("<missing>"); }

  WeekOddsResult Fetch(bool trifecta, const std::string& id = "ID") {
    ReplayJvLink jv(root.path());
    PollingDownloadDialog dialog(reporter, [](std::chrono::milliseconds) {});
    WeekOddsResult r = trifecta ? FetchWeekTrifectaOdds(jv, reporter, dialog, owner, id)
                                : FetchWeekOdds(jv, reporter, dialog, owner, id);
    lastId = jv.lastSoftwareId();
    return r;
  }

  TempDir app, root;
  RecordingReporter reporter;
  DownloadOwner owner;
  std::string lastId;
};

const std::string kRace1 = "2026121206050101";
const std::string kRace2 = "2026121206050102";

TEST_F(WeekOddsTest, KeepsTheDeliveredBytesOfItsTypesAsLines) {
  const std::string o1 = Odds("O1", kRace1), o2 = Odds("O2", kRace1), o3 = "O3" + std::string(60, '5') + "\r\n";
  const std::string o4 = Odds("O4", kRace1), o5 = Odds("O5", kRace1), o6 = Odds("O6", kRace1);
  const std::string o2b = Odds("O2", kRace2);
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {o1, o2, o3, o4, o5, o6}));
  ASSERT_TRUE(WriteReplayFile(File("0002.jvd"), {o2b}));
  const WeekOddsResult r = Fetch(false);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), o2 + o2b);
  EXPECT_EQ(Bytes("O4THISWEEKN.dat"), o4);
  EXPECT_EQ(Bytes("O5THISWEEKN.dat"), o5);
  EXPECT_FALSE(std::filesystem::exists(app / "O6THISWEEKN.dat"));
  EXPECT_EQ(r.lines, (std::vector<int64_t>{2, 1, 1}));
  EXPECT_EQ(reporter.LastStatus("Text1"), "オッズ取得完了");
  // Each stored line reads back as one line of the record's length less its CR LF.
  const auto lines = ReadLines(app / "O2THISWEEKN.dat").value();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 2040u);

  // The trifecta button keeps O6 alone, passes its own identifier and leaves the others.
  const WeekOddsResult t = Fetch(true, "UNKNOWN");
  EXPECT_EQ(lastId, "UNKNOWN");
  EXPECT_EQ(Bytes("O6THISWEEKN.dat"), o6);
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), o2 + o2b);
  EXPECT_EQ(reporter.LastStatus("Text1"), "3連単オッズ取得完了");
}

TEST_F(WeekOddsTest, NoDataLeavesTheButtonsFilesEmpty) {
  ASSERT_TRUE(WriteFileBytes(app / "O4THISWEEKN.dat", "old"));
  const WeekOddsResult r = Fetch(false);
  EXPECT_EQ(reporter.Messages(), (std::vector<std::string>{"該当するデータがありません。"}));
  for (const char* name : {"O2THISWEEKN.dat", "O4THISWEEKN.dat", "O5THISWEEKN.dat"}) EXPECT_EQ(Bytes(name), "") << name;
  EXPECT_EQ(reporter.LastStatus("Text1"), "オッズ取得完了");
}

TEST_F(WeekOddsTest, DamagedFilesOfTheSecondKindReopenAndTheFirstKindEndsTheRead) {
  const std::string a = Odds("O2", kRace1), b = Odds("O2", kRace2);
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {a}));
  ASSERT_TRUE(WriteReplayFile(File("0002.jvd"), {b}));
  Conf("damaged = 0002.jvd -403\n");
  Fetch(false);
  EXPECT_TRUE(reporter.Messages().empty());
  // The reopened set is read from its start again: the first file comes twice.
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), a + a + b);

  reporter.calls.clear();
  Conf("damaged = 0002.jvd -402\n");
  const WeekOddsResult r = Fetch(false);
  EXPECT_TRUE(r.error);
  EXPECT_EQ(reporter.Messages(), (std::vector<std::string>{"JVReadエラー。 RC=-402"}));
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), a);
  EXPECT_EQ(reporter.LastStatus("Text1"), "オッズ取得完了");
}

}  // namespace
}  // namespace konshu
