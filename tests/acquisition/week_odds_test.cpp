#include "acquisition/week_odds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "acquisition/job_frame.h"
#include "acquisition/replay_jvlink.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/folder_contents.h"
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

// The dialog as a user drives it: cancels the download at once.
class CancellingDialog : public DownloadDialog {
 public:
  void RunModal(DownloadDialogModel& model) override {
    model.StartDownloadProgress();
    model.PollDownloadStatus();
    model.CancelDownload();
  }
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
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadLines(app / "O2THISWEEKN.dat", lines));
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
  std::filesystem::create_directories(root / "TOKURACETCOVRCOV");  // a replay root without odds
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
  // The read error keeps the odds of the fetch before.
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), a + a + b);
  EXPECT_EQ(reporter.LastStatus("Text1"), "オッズ取得完了（取得できなかったためオッズファイルは前回のままです）");
}

// A fetch that ends in an error keeps the last odds byte for byte, says so
// after the end text and leaves no file of its own behind.
TEST_F(WeekOddsTest, FailedFetchAfterAGoodWeekKeepsTheLastOdds) {
  const std::string o2 = Odds("O2", kRace1), o4 = Odds("O4", kRace1), o5 = Odds("O5", kRace1);
  const std::string o6 = Odds("O6", kRace1);
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {o2, o4, o5, o6, Odds("O2", kRace2)}));
  ASSERT_FALSE(Fetch(false).Failed());
  ASSERT_FALSE(Fetch(true).Failed());

  struct Case {
    const char* name;
    std::string conf;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"init error", "init_result = -101\n", "JVInitエラー。RC=-101"},
      {"open error", "open_result = -1\n", "JVOpenエラー。RC=-1"},
      {"read error after the first records", "read_error = 4 -502\n", "JVReadエラー。 RC=-502"},
      {"download failure", "download_count = 3\ndownload_fail = -502 1\n", "ダウンロード失敗。RC=-502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conf(c.conf);
    for (bool trifecta : {false, true}) {
      reporter.calls.clear();
      const WeekOddsResult r = Fetch(trifecta);
      EXPECT_TRUE(r.Failed());
      EXPECT_FALSE(r.replaced);
      ASSERT_FALSE(reporter.Messages().empty());
      EXPECT_EQ(reporter.Messages().front(), c.message);
      EXPECT_EQ(reporter.LastStatus("Text1"), std::string(trifecta ? "3連単オッズ取得完了" : "オッズ取得完了") +
                                                  "（取得できなかったためオッズファイルは前回のままです）");
    }
    EXPECT_EQ(Bytes("O2THISWEEKN.dat"), o2 + Odds("O2", kRace2));
    EXPECT_EQ(Bytes("O4THISWEEKN.dat"), o4);
    EXPECT_EQ(Bytes("O5THISWEEKN.dat"), o5);
    EXPECT_EQ(Bytes("O6THISWEEKN.dat"), o6);
    for (const auto& e : std::filesystem::directory_iterator(app.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// A cut odds record, or one of the wrong length, of the button's kinds is
// counted and named and not taken in; the whole records around it are, and
// the fetch still renews the files.
TEST_F(WeekOddsTest, CutOrOverlongOddsRecordsAreCountedAndNamed) {
  const std::string o2 = Odds("O2", kRace1), o6 = Odds("O6", kRace1), o6b = Odds("O6", kRace2);
  const std::string cut = o6.substr(0, 5000) + "\r\n";
  const std::string overlong = o2.substr(0, o2.size() - 2) + "99\r\n";
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {o6, cut, o6b}));
  ASSERT_TRUE(WriteFileBytes(File("0002.jvd"), overlong + o2));

  const WeekOddsResult t = Fetch(true);
  EXPECT_TRUE(t.Failed());
  EXPECT_TRUE(t.replaced);
  EXPECT_EQ(Bytes("O6THISWEEKN.dat"), o6 + o6b);
  // Only the button's own kinds count: the cut O2 record is passed over like any other.
  EXPECT_EQ(reporter.LastStatus("Text1"), "3連単オッズ取得完了（壊れたレコード O6 1件）");

  const WeekOddsResult r = Fetch(false);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), o2);
  EXPECT_EQ(reporter.LastStatus("Text1"), "オッズ取得完了（壊れたレコード O2 1件）");
}

// A download the dialog without a window gives up on (past its deadline)
// is a failed fetch: the last odds stay byte for byte and the end text says
// so. The user's own cancel in the dialog leaves the button's files empty
// and the plain end text.
TEST_F(WeekOddsTest, GivenUpDownloadKeepsTheLastOddsAndTheUsersCancelEmptiesThem) {
  const std::string o2 = Odds("O2", kRace1), o4 = Odds("O4", kRace1), o5 = Odds("O5", kRace1);
  const std::string o6 = Odds("O6", kRace1);
  struct Case {
    const char* name;
    bool trifecta;
    bool userCancels;
    bool failed;
    std::string closing;
    std::vector<std::string> download;  // the "download" lines
    std::vector<std::string> summary;   // the lines in place
  };
  const std::string kept = "（取得できなかったためオッズファイルは前回のままです）";
  const std::string givenUp = "cancelled: not done within 2 minutes, or no progress";
  auto line = [&](const char* file, const std::string& what) {
    return std::string("week odds ") + file + ": " + what + " (" + (app / file).string() + ")";
  };
  const std::vector<Case> cases = {
      {"odds given up", false, false, true, "オッズ取得完了" + kept, {givenUp},
       {line("O2THISWEEKN.dat", "1 lines, kept from before"), line("O4THISWEEKN.dat", "1 lines, kept from before"),
        line("O5THISWEEKN.dat", "1 lines, kept from before")}},
      {"trifecta given up", true, false, true, "3連単オッズ取得完了" + kept, {givenUp},
       {line("O6THISWEEKN.dat", "1 lines, kept from before")}},
      {"odds cancelled by the user", false, true, false, "オッズ取得完了", {},
       {line("O2THISWEEKN.dat", "0 lines"), line("O4THISWEEKN.dat", "0 lines"), line("O5THISWEEKN.dat", "0 lines")}},
      {"trifecta cancelled by the user", true, true, false, "3連単オッズ取得完了", {},
       {line("O6THISWEEKN.dat", "0 lines")}},
  };
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {o2, o4, o5, o6}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conf("");
    ASSERT_FALSE(Fetch(false).Failed());
    ASSERT_FALSE(Fetch(true).Failed());
    Conf("download_count = 1000000\n");
    const std::map<std::string, std::string> before = testing::FolderContents(app.path());
    reporter.calls.clear();

    ReplayJvLink jv(root.path());
    auto now = std::chrono::steady_clock::time_point();
    PollingDownloadDialog polling(
        reporter, [&](std::chrono::milliseconds ms) { now += ms; }, 60000, std::chrono::minutes(2),
        [&] { return now; });
    CancellingDialog cancelling;
    DownloadDialog& dialog = c.userCancels ? static_cast<DownloadDialog&>(cancelling) : polling;
    const WeekOddsResult r = c.trifecta ? FetchWeekTrifectaOdds(jv, reporter, dialog, owner, "ID")
                                        : FetchWeekOdds(jv, reporter, dialog, owner, "ID");

    EXPECT_EQ(r.Failed(), c.failed);
    EXPECT_TRUE(reporter.Messages().empty());
    EXPECT_EQ(reporter.StatusTexts("download"), c.download);
    EXPECT_EQ(reporter.LastStatus("Text1"), c.closing);
    EXPECT_EQ(WeekOddsSummaryLines(r), c.summary);
    std::map<std::string, std::string> after = testing::FolderContents(app.path());
    if (c.userCancels) {
      for (const char* file : c.trifecta ? std::vector<const char*>{"O6THISWEEKN.dat"}
                                         : std::vector<const char*>{"O2THISWEEKN.dat", "O4THISWEEKN.dat",
                                                                    "O5THISWEEKN.dat"}) {
        EXPECT_EQ(after[file], "") << file;
        after[file] = before.at(file);
      }
    }
    EXPECT_EQ(after, before);
  }
}

// Records of no odds kind in the odds data set (an O2 record whose kind was
// garbled, bytes that are no kind at all) are counted and named by kind, as
// cut records are; the other odds kinds are not this button's and pass. A
// record of zero bytes is no record: a damaged one.
TEST_F(WeekOddsTest, RecordsOfNoOddsKindAreCountedAndNamed) {
  const std::string o2 = Odds("O2", kRace1), o6 = Odds("O6", kRace1);
  std::string garbled = Odds("O2", kRace2);
  garbled[0] = 'Q';
  const std::string o3 = "O3" + std::string(60, '5') + "\r\n";
  const std::string noKind = "\x82\xa0" + std::string(40, ' ') + "\r\n";
  const std::string zeros = std::string(40, '\0') + "\r\n";
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {o2, garbled, o3, noKind, zeros, o6, garbled}));

  const WeekOddsResult r = Fetch(false);
  EXPECT_TRUE(r.Failed());
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.unknownKinds.total(), 3);
  EXPECT_EQ(Bytes("O2THISWEEKN.dat"), o2);
  EXPECT_EQ(reporter.LastStatus("Text1"),
            "オッズ取得完了（壊れたレコード 0x0000 1件）（種類の分からないレコード Q2 2件 0x82A0 1件）");

  const WeekOddsResult t = Fetch(true);
  EXPECT_TRUE(t.Failed());
  EXPECT_EQ(Bytes("O6THISWEEKN.dat"), o6);
  EXPECT_EQ(reporter.LastStatus("Text1"),
            "3連単オッズ取得完了（壊れたレコード 0x0000 1件）（種類の分からないレコード Q2 2件 0x82A0 1件）");
}

// A fetch that failed on a folder without odds files keeps none: the
// summary says there is no file, not that it holds 0 lines.
TEST_F(WeekOddsTest, SummaryOfAFailedFetchWithoutEarlierOddsSaysThereIsNoFile) {
  ASSERT_TRUE(WriteReplayFile(File("0001.jvd"), {Odds("O6", kRace1)}));
  Conf("read_error = 1 -502\n");
  const WeekOddsResult t = Fetch(true);
  EXPECT_TRUE(t.Failed());
  EXPECT_FALSE(std::filesystem::exists(app / "O6THISWEEKN.dat"));
  EXPECT_EQ(WeekOddsSummaryLines(t),
            std::vector<std::string>{"week odds O6THISWEEKN.dat: no file (" + (app / "O6THISWEEKN.dat").string() + ")"});
}

// An error that escapes either button's fetch (thrown at its first read)
// closes Text1 in the job's frame with the button's own words and the note
// naming the job and the file read; the odds files stay as they were, with
// no temporary left.
TEST_F(WeekOddsTest, AnErrorThatEscapesAFetchClosesText1) {
  const std::filesystem::path served = File("0001.jvd");
  ASSERT_TRUE(WriteReplayFile(served, {Odds("O2", kRace1), Odds("O6", kRace1)}));
  ASSERT_TRUE(WriteFileBytes(app / "O2THISWEEKN.dat", "earlier\r\n"));
  ASSERT_TRUE(WriteFileBytes(app / "O6THISWEEKN.dat", "earlier\r\n"));
  Conf("read_throw = 1\n");
  const auto before = testing::FolderContents(app.path());
  struct Case {
    bool trifecta;
    const char* job;
    std::string_view endText;
  };
  for (const Case& c : {Case{false, "今週のオッズ", kWeekOddsEndText}, Case{true, "今週の3連単", kWeekTrifectaEndText}}) {
    SCOPED_TRACE(c.job);
    reporter.calls.clear();
    const std::optional<ClosingText> closing =
        RunClosing(c.job, app.path(), reporter, {"Text1", c.endText}, [&] { Fetch(c.trifecta); });
    ASSERT_TRUE(closing.has_value());
    const std::string text = std::string(c.endText) + "（予期しないエラーで止まった処理: " + c.job + "（" +
                             served.string() + ": read_throw of replay.conf at read 1））";
    EXPECT_EQ(reporter.StatusTexts("Text1"), std::vector<std::string>{text});
    EXPECT_EQ(closing->Text(), text);
    EXPECT_EQ(testing::FolderContents(app.path()), before);
  }
}

}  // namespace
}  // namespace konshu
