/*
 * Tests the week fetch against ReplayJvLink, a client that plays back data-set files from a
 * temporary root along with scripted results from a replay.conf, and a RecordingReporter catches
 * the messages and status texts. The fixture points the application folder at one temporary folder
 * and the replay at another. Each Fetch builds a new client, so a conf written just before takes
 * effect. The tests check which records reach which week file, that errors keep an earlier week's
 * files byte for byte, and how damaged files, damaged records and downloads are handled, down to
 * the download dialog's model and its polling loop.
 */
#include "acquisition/fetch_week.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "common/jvrecords.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/file_size_limit.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;
using testing::WriteReplayFile;

// These build the record bytes of each kind. Um takes the record's kind character, so a test can
// feed a kind the fetch leaves out.
std::string Ra(const std::string& raceId) { return RecordBuilder::Of("RA", '2').Raw("RaceId", raceId).bytes(); }
std::string Se(const std::string& raceId, int umaban) {
  return RecordBuilder::Of("SE", '2').Raw("RaceId", raceId).Digits("Umaban", umaban).bytes();
}
std::string Um(const std::string& pedigreeNo, char kind) {
  return RecordBuilder::Of("UM", kind).Raw("PedigreeNo", pedigreeNo).bytes();
}

// The dialog as a user drives it: waits for the download, or cancels it.
class ScriptedDialog : public DownloadDialog {
 public:
  explicit ScriptedDialog(bool cancel = false) : cancel_(cancel) {}
  // Counts each showing. A cancelling user polls once and then cancels; otherwise the loop polls
  // until the model reports the download done, bounded at 1000 polls so that a script that never
  // finishes cannot hang the test.
  void RunModal(DownloadDialogModel& model) override {
    ++shown;
    model.StartDownloadProgress();
    if (cancel_) {
      model.PollDownloadStatus();
      model.CancelDownload();
      return;
    }
    for (int tick = 0; tick < 1000 && !model.PollDownloadStatus(); ++tick) {
    }
  }
  int shown = 0;

 private:
  bool cancel_;
};

class FetchWeekTest : public ::testing::Test {
 protected:
  // A statistics file is put in place so the fetch does not begin with the message that the
  // missing-file test expects.
  void SetUp() override {
    AppFolder::Set(app_.path());
    std::filesystem::create_directories(app_.path() / "OPTION1N");
    ASSERT_TRUE(WriteFileBytes(app_.path() / "OPTION1N" / "STALLION.dat", "x"));
  }
  std::filesystem::path Set() const { return root_.path() / std::string(kWeekDataSet); }
  void Conf(const std::string& text) { ASSERT_TRUE(WriteFileBytes(root_.path() / "replay.conf", text)); }

  // A new client per fetch reads the conf and data set as they are now. The software id is checked
  // later against lastSoftwareId.
  FetchWeekResult Fetch(DownloadDialog& dialog) {
    jv_ = std::make_unique<ReplayJvLink>(root_.path());
    return FetchWeekData(*jv_, reporter_, dialog, state_, "XX000000/XX000000/TEST/ver.1");
  }
  FetchWeekResult Fetch() {
    ScriptedDialog dialog;
    return Fetch(dialog);
  }

  // Record numbers run from 1 to Count, and each record is read at the given fixed length.
  std::vector<std::string> Records(const std::string& file, int length) const {
    RecordFile f(app_.path() / file, length, RecordFile::Mode::ReadOnly);
    std::vector<std::string> out;
    for (int64_t n = 1; n <= f.Count(); ++n) out.push_back(*f.Read(n));
    return out;
  }
  bool AnyWeekFile() const {
    for (const std::string& name : WeekRecordFileNames())
      if (std::filesystem::exists(app_.path() / name)) return true;
    return false;
  }
  // An earlier week's files, one per record kind, each of its own bytes.
  void WriteEarlierWeek() {
    // Each file gets bytes of its own, so a file that is swapped or replaced would show.
    for (const std::string& name : WeekRecordFileNames()) ASSERT_TRUE(WriteFileBytes(app_.path() / name, "old " + name));
  }
  // They are all still there, byte for byte, and nothing was left beside them.
  bool EarlierWeekKept() const {
    for (const std::string& name : WeekRecordFileNames()) {
      if (ReadFileBytes(app_.path() / name) != "old " + name) return false;
    }
    // A .tmp left beside the week files also counts as not kept.
    for (const auto& entry : std::filesystem::directory_iterator(app_.path())) {
      if (entry.path().extension() == ".tmp") return false;
    }
    return true;
  }

  TempDir app_, root_;
  RecordingReporter reporter_;
  DownloadOwner state_;
  std::unique_ptr<ReplayJvLink> jv_;
};


// The two races differ only in their last two digits, the race number: 11 and 12.
const std::string kRace1 = "2026051606030511";
const std::string kRace2 = "2026051606030512";

TEST_F(FetchWeekTest, StoresTheFiveRecordTypesAcrossFilesInDeliveryOrder) {
  RecordBuilder ks = RecordBuilder::Of("KS", '1');
  ks.Raw("KishuCode", "01234").Raw("YearStats[0].MainPrizeFlat", "1234567890").Raw("YearStats[2].AddedPrizeHurdle", "9876543210");
  const std::string hr = RecordBuilder::Of("HR", '2').Raw("RaceId", kRace1).Raw("Tansho[0].Umaban", "03").bytes();
  ASSERT_TRUE(WriteReplayFile(Set() / "RA.1",
                              {Ra(kRace1), Se(kRace1, 1), Um("2022100001", '1'), Um("2022100002", '9'),
                               Um("2022100003", '1')}));
  // The first record's kind is not among the five, so it passes without being stored, as the
  // counts below show.
  ASSERT_TRUE(WriteReplayFile(Set() / "RA.2", {"O1" + std::string(958, '0') + "\r\n", Se(kRace1, 2), ks.bytes(), hr,
                                               Ra(kRace2)}));

  FetchWeekResult r = Fetch();

  EXPECT_FALSE(r.error);
  EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize), (std::vector<std::string>{Ra(kRace1), Ra(kRace2)}));
  // The counters run on across the -1 between the two files.
  EXPECT_EQ(Records("SETHISWEEKN.dat", kRaceRunnerSize), (std::vector<std::string>{Se(kRace1, 1), Se(kRace1, 2)}));
  // The kind "9" horse is left out and the next one takes record 2.
  EXPECT_EQ(Records("UMTHISWEEKN.dat", kHorseMasterSize),
            (std::vector<std::string>{Um("2022100001", '1'), Um("2022100003", '1')}));
  EXPECT_EQ(Records("HRTHISWEEKN.dat", kPayoutSize), (std::vector<std::string>{hr}));
  auto kss = Records("KSTHISWEEKN.dat", kJockeyMasterSize);
  ASSERT_EQ(kss.size(), 1u);
  Record stored(JockeyMasterLayout(), kss[0]);
  EXPECT_EQ(stored.Get("KishuCode"), "01234");
  // The stored field keeps nine of the ten characters the builder wrote, for both prize fields.
  EXPECT_EQ(stored.Get("YearStats[0].MainPrizeFlat"), "123456789");
  EXPECT_EQ(stored.Get("YearStats[2].AddedPrizeHurdle"), "987654321");
  EXPECT_EQ(stored.Get("Crlf"), "\r\n");
  // These are the counts per kind in the order RA, SE, UM, KS, HR; the two data-set files give 2,
  // 2, 2, 1 and 1.
  EXPECT_EQ(r.stored, (std::vector<int64_t>{2, 2, 2, 1, 1}));

  EXPECT_TRUE(reporter_.Messages().empty());
  EXPECT_EQ(reporter_.StatusTexts("Text1"),
            (std::vector<std::string>{std::string(kFetchStartText), std::string(kFetchEndText)}));
  // The start text is shown (pump) before the job goes on.
  ASSERT_GE(reporter_.calls.size(), 2u);
  EXPECT_EQ(reporter_.calls[1].kind, "pump");
  // The job closes the client on its way out.
  EXPECT_FALSE(jv_->isOpen());
  EXPECT_EQ(jv_->lastSoftwareId(), "XX000000/XX000000/TEST/ver.1");
}

// Jobs that end before reading close with the end text. Without an error
// they leave no week files (the ones of an earlier week are deleted); after
// an error the earlier week's files stay as they were.
TEST_F(FetchWeekTest, EndingBeforeTheReadLeavesNoWeekFilesUnlessAnErrorKeepsTheEarlierOnes) {
  struct Case {
    const char* name;
    std::string conf;
    bool data;
    bool cancel;
    std::vector<std::string> messages;
    bool error;
  };
  // The no-data case has neither a conf nor files and is not an error. Each open error is an
  // error. A user's cancel of a four-file download is not an error, so it leaves no week files.
  const std::vector<Case> cases = {
      {"read count 0", "", false, false, {"該当するデータがありません。"}, false},
      {"open error", "open_result = -301\n", true, false, {"JVOpenエラー。RC=-301"}, true},
      {"init and open error", "init_result = -101\nopen_result = -1\n", true, false,
       {"JVInitエラー。RC=-101", "JVOpenエラー。RC=-1"}, true},
      {"cancelled download", "download_count = 4\n", true, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty data set and a fresh earlier week, with the reporter's record
    // cleared.
    std::filesystem::remove_all(Set());
    std::filesystem::create_directories(Set());
    if (c.data) {
      ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1)}));
    }
    Conf(c.conf);
    WriteEarlierWeek();
    reporter_.calls.clear();
    ScriptedDialog dialog(c.cancel);

    FetchWeekResult r = Fetch(dialog);

    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(reporter_.Messages(), c.messages);
    if (c.error) {
      EXPECT_TRUE(EarlierWeekKept());
    } else {
      EXPECT_FALSE(AnyWeekFile());
    }
    EXPECT_EQ(reporter_.LastStatus("Text1"), kFetchEndText);
    EXPECT_FALSE(jv_->isOpen());
    // Only the cancelling case has something to download, so only it shows the dialog.
    EXPECT_EQ(dialog.shown, c.cancel ? 1 : 0);
    if (c.cancel) {
      EXPECT_EQ(state_.DialogResult, kVbTrue);
      EXPECT_TRUE(jv_->cancelled());
    }
  }
}

TEST_F(FetchWeekTest, DialogOnlyWhenThereIsSomethingToDownload) {
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1)}));
  {
    ScriptedDialog dialog;
    Fetch(dialog);
    EXPECT_EQ(dialog.shown, 0);
    // Without a download_count the dialog stays hidden and the owner's count stays 0.
    EXPECT_EQ(state_.DownloadCount, 0);
    EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize).size(), 1u);
  }
  Conf("download_count = 3\n");
  state_.DialogResult = kVbTrue;  // left over from an earlier cancel
  ScriptedDialog dialog;
  FetchWeekResult r = Fetch(dialog);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(state_.DownloadCount, 3);
  // A DialogResult left at kVbTrue is reset to 0 by a download the user lets finish.
  EXPECT_EQ(state_.DialogResult, 0);
  EXPECT_FALSE(r.error);
  // There is still one record: the second fetch replaced the week's race file instead of adding to
  // it.
  EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize).size(), 1u);
}

TEST_F(FetchWeekTest, DamagedFileIsDeletedAndTheSetReadAgainKeepingWhatWasStored) {
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1), Se(kRace1, 1)}));
  ASSERT_TRUE(WriteReplayFile(Set() / "b", {Ra(kRace2)}));
  // The conf makes file b report damage with code -403, once.
  Conf("damaged = b -403\n");

  FetchWeekResult r = Fetch();

  EXPECT_FALSE(r.error);
  EXPECT_TRUE(reporter_.Messages().empty());
  // The reopened set starts again at its first file; the structure step
  // merges the repeated records.
  EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize), (std::vector<std::string>{Ra(kRace1), Ra(kRace1), Ra(kRace2)}));
  // The repeated runner record is stored twice, as the race record is.
  EXPECT_EQ(Records("SETHISWEEKN.dat", kRaceRunnerSize).size(), 2u);
  EXPECT_EQ(reporter_.LastStatus("Text1"), kFetchEndText);
}

// The read loop the fetching jobs share: a damaged file of a kind the job
// reopens is deleted and the set read again from its start; the other kind
// ends the read with its message.
TEST(ReadDataSet, DamagedFilesReopenTheSetOnlyForTheKindsAsked) {
  struct Case {
    DamagedReopen mode;
    int code;
    bool reopens;
  };
  // kBothKinds reopens for either damaged-file code. kSecondKindOnly reopens only for
  // kJvReadDamagedFile2 and ends the read with a message for the other code.
  const std::vector<Case> cases = {
      {DamagedReopen::kBothKinds, kJvReadDamagedFile, true},
      {DamagedReopen::kBothKinds, kJvReadDamagedFile2, true},
      {DamagedReopen::kSecondKindOnly, kJvReadDamagedFile2, true},
      {DamagedReopen::kSecondKindOnly, kJvReadDamagedFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TempDir root;
    ASSERT_TRUE(WriteReplayFile(root / std::string(kWeekDataSet) / "a", {"A1\r\n", "A2\r\n"}));
    ASSERT_TRUE(WriteReplayFile(root / std::string(kWeekDataSet) / "b", {"B1\r\n"}));
    ASSERT_TRUE(WriteFileBytes(root / "replay.conf", "damaged = b " + std::to_string(c.code) + "\n"));
    ReplayJvLink jv(root.path());
    RecordingReporter reporter;
    int opens = 0;
    int32_t readCount = 0, downloadCount = 0;
    std::string lastFileTime;
    // Counts the opens. The test opens once itself, so 2 means ReadDataSet reopened the set once.
    auto open = [&] {
      ++opens;
      return jv.JVOpen(kWeekDataSet, kFromTimeAll, kOpenOptionThisWeek, readCount, downloadCount, lastFileTime);
    };
    ASSERT_GE(open(), 0);
    std::vector<std::string> records;
    const bool ended = ReadDataSet(jv, reporter, c.mode, open,
                                   [&](std::string_view r) { records.emplace_back(r); });
    if (c.reopens) {
      EXPECT_TRUE(ended);
      EXPECT_EQ(opens, 2);
      // Both records of a come again after the reopen, followed by b's record.
      EXPECT_EQ(records, (std::vector<std::string>{"A1\r\n", "A2\r\n", "A1\r\n", "A2\r\n", "B1\r\n"}));
      EXPECT_TRUE(reporter.Messages().empty());
    } else {
      EXPECT_FALSE(ended);
      EXPECT_EQ(opens, 1);
      EXPECT_EQ(records, (std::vector<std::string>{"A1\r\n", "A2\r\n"}));
      EXPECT_EQ(reporter.Messages(), (std::vector<std::string>{"JVReadエラー。 RC=" + std::to_string(c.code)}));
    }
  }
}

TEST_F(FetchWeekTest, FileThatStaysDamagedEndsTheReadInsteadOfLoopingForever) {
  // A client that answers "damaged" however often the file is deleted and
  // the set reopened.
  class AlwaysDamaged : public ReplayJvLink {
   public:
    using ReplayJvLink::ReplayJvLink;
    // Reports damage on every read, naming the file x, so only a bound on the reopens can end the
    // fetch.
    int JVRead(std::string&, int32_t, std::string& file) override {
      file = "x";
      return -402;
    }
  } jv(root_.path());
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1)}));
  ScriptedDialog dialog;
  FetchWeekResult r = FetchWeekData(jv, reporter_, dialog, state_, "id");
  EXPECT_TRUE(r.error);
  EXPECT_EQ(reporter_.Messages(), (std::vector<std::string>{"JVReadエラー。 RC=-402"}));
  EXPECT_EQ(reporter_.LastStatus("Text1"), kFetchEndText);
}

TEST_F(FetchWeekTest, RecordThatCannotBeWrittenIsNamedAndTheEarlierWeekStays) {
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1), Se(kRace1, 1), Ra(kRace2)}));
  WriteEarlierWeek();
  FetchWeekResult r;
  {
    // Room for one race record only: the second finds the disk full.
    testing::FileSizeLimit disk(kRaceDetailSize + 100);
    r = Fetch();
  }
  // A record that cannot be written is not an error and shows no message; it is a failure told in
  // the end text. Every earlier week file stays, the runner file included.
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(r.Failed());
  EXPECT_TRUE(reporter_.Messages().empty());
  EXPECT_EQ(r.writeFailures, 1);
  EXPECT_EQ(reporter_.LastStatus("Text1"),
            "今週開催取得終了（書き込めなかったレコード 1件）（書き込めなかったファイル: RATHISWEEKN.dat（ファイルが大きすぎます））");
  EXPECT_TRUE(EarlierWeekKept());
}

TEST_F(FetchWeekTest, WeekFileThatCannotBeReplacedIsNamedInTheEndText) {
  // A folder in the place of the race file: the fetched file cannot take its place.
  std::filesystem::create_directories(app_.path() / "RATHISWEEKN.dat" / "x");
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1), Se(kRace1, 1)}));

  FetchWeekResult r = Fetch();

  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.failedFiles, (std::vector<std::string>{"RATHISWEEKN.dat（ディレクトリです）"}));
  // Only the race file fails; the runner file is still replaced by the fetched one.
  EXPECT_EQ(Records("SETHISWEEKN.dat", kRaceRunnerSize), (std::vector<std::string>{Se(kRace1, 1)}));
  EXPECT_EQ(reporter_.LastStatus("Text1"), "今週開催取得終了（書き込めなかったファイル: RATHISWEEKN.dat（ディレクトリです））");
  // The failed file's temporary is not left behind.
  EXPECT_FALSE(std::filesystem::exists(app_.path() / "RATHISWEEKN.dat.tmp"));
}

// An error after the read began: the message as always, and the earlier
// week's files stay byte for byte; what was read is dropped.
// A download given up without a window (past its deadline) is an error
// like a failed one: the earlier week stays, unlike after the user's cancel.
TEST_F(FetchWeekTest, ErrorDuringTheFetchKeepsTheEarlierWeek) {
  struct Case {
    const char* name;
    std::string conf;
    std::vector<std::string> messages;
    std::vector<std::string> download;  // the dialog's "download" lines
  };
  // In the last case the count is never reached within two minutes of fake time, so the dialog
  // gives up and the fetch fails.
  const std::vector<Case> cases = {
      {"read error", "read_error = 3 -502\n", {"JVReadエラー。 RC=-502"}, {}},
      {"init error", "init_result = -101\n", {"JVInitエラー。RC=-101"}, {}},
      {"download failure", "download_count = 5\ndownload_fail = -502 2\n", {"ダウンロード失敗。RC=-502"}, {}},
      {"download given up", "download_count = 1000000\n", {}, {"cancelled: not done within 2 minutes, or no progress"}},
  };
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1), Se(kRace1, 1), Ra(kRace2)}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conf(c.conf);
    WriteEarlierWeek();
    reporter_.calls.clear();
    // This is a fake clock. The sleep function checks that each wait is 10 ms and moves the clock
    // on by it, so the two-minute deadline passes without real waiting.
    auto now = std::chrono::steady_clock::time_point();
    PollingDownloadDialog dialog(
        reporter_,
        [&](std::chrono::milliseconds ms) {
          EXPECT_EQ(ms.count(), 10);
          now += ms;
        },
        60000, std::chrono::minutes(2), [&] { return now; });

    FetchWeekResult r = Fetch(dialog);

    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(reporter_.Messages(), c.messages);
    EXPECT_EQ(reporter_.StatusTexts("download"), c.download);
    EXPECT_EQ(reporter_.LastStatus("Text1"), kFetchEndText);
    EXPECT_TRUE(EarlierWeekKept());
    EXPECT_FALSE(jv_->isOpen());
  }
}

// A root that is not there, or a folder holding none of a replay's entries
// (here an application folder given in its place), is an open error: the
// earlier week stays.
TEST_F(FetchWeekTest, NoReplayRootKeepsTheEarlierWeek) {
  const std::filesystem::path other = root_.path() / "app";
  std::filesystem::create_directories(other / "KAIME");
  ASSERT_TRUE(WriteFileBytes(other / "RATHISWEEKN.dat", Ra(kRace1)));
  // The roots are one that does not exist and an application folder whose week file and KAIME
  // folder are not replay entries.
  for (const std::filesystem::path& root : {root_.path() / "nowhere", other}) {
    SCOPED_TRACE(root);
    WriteEarlierWeek();
    reporter_.calls.clear();
    jv_ = std::make_unique<ReplayJvLink>(root);
    ScriptedDialog dialog;
    FetchWeekResult r = FetchWeekData(*jv_, reporter_, dialog, state_, "id");
    EXPECT_TRUE(r.error);
    // Both roots fail to open with kReplayNoRoot as the code.
    EXPECT_EQ(reporter_.Messages(), (std::vector<std::string>{"JVOpenエラー。RC=" + std::to_string(kReplayNoRoot)}));
    EXPECT_EQ(reporter_.LastStatus("Text1"), kFetchEndText);
    EXPECT_TRUE(EarlierWeekKept());
  }
}

// Gives n CRLF pairs, 2n bytes in all.
std::string ManyEmptyLines(size_t n) {
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) s += "\r\n";
  return s;
}

// Records that are not whole are counted per kind and not stored; whole
// records around them are stored as always.
TEST_F(FetchWeekTest, DamagedRecordsAreCountedPerKindAndNotStored) {
  const std::string ra = Ra(kRace1), se = Se(kRace1, 1), hr = RecordBuilder::Of("HR", '2').Raw("RaceId", kRace1).bytes();
  // The race record with its CRLF replaced by an LF alone.
  const std::string lf = ra.substr(0, ra.size() - 2) + "\n";
  struct Case {
    const char* name;
    std::string bytes;        // the data-set file
    std::vector<int64_t> stored;
    std::string note;
  };
  // stored follows RA, SE, UM, KS, HR. A record without its CRLF runs into the next one, so the
  // glued case loses the runner record too. The empty-lines case counts four: the leading CRLF,
  // two CRLFs and one LF. A TK record of any length is not checked, and 300000 empty lines make a
  // single note with their count.
  const std::vector<Case> cases = {
      {"clean", ra + se + hr, {1, 1, 0, 0, 1}, ""},
      {"cut short", ra.substr(0, 100) + "\r\n" + se + hr, {0, 1, 0, 0, 1}, "（壊れたレコード RA 1件）"},
      {"overlong", ra.substr(0, ra.size() - 2) + "XYZ\r\n" + se, {0, 1, 0, 0, 0}, "（壊れたレコード RA 1件）"},
      {"glued", ra.substr(0, ra.size() - 2) + se + hr, {0, 0, 0, 0, 1}, "（壊れたレコード RA 1件）"},
      {"LF line ends", lf + se.substr(0, se.size() - 2) + "\n" + lf + hr, {0, 0, 0, 0, 1},
       "（壊れたレコード RA 2件 SE 1件）"},
      {"empty lines", "\r\n" + ra + "\r\n\r\n\n" + se, {1, 1, 0, 0, 0}, "（空行 4件）"},
      {"no line end at the end", ra + se.substr(0, se.size() - 2), {1, 0, 0, 0, 0}, "（壊れたレコード SE 1件）"},
      {"other kinds pass", "TK" + std::string(100, ' ') + "\r\n" + ra, {1, 0, 0, 0, 0}, ""},
      {"many empty lines, told once as a count", ManyEmptyLines(300000) + ra, {1, 0, 0, 0, 0}, "（空行 300000件）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Set());
    ASSERT_TRUE(WriteReplayFile(Set() / "a", {c.bytes}));
    reporter_.calls.clear();

    FetchWeekResult r = Fetch();

    EXPECT_FALSE(r.error);
    // Damaged records and empty lines make the fetch count as failed, though not as an error.
    EXPECT_EQ(r.Failed(), !c.note.empty());
    EXPECT_EQ(r.stored, c.stored);
    EXPECT_EQ(reporter_.LastStatus("Text1"), std::string(kFetchEndText) + c.note);
    EXPECT_TRUE(reporter_.Messages().empty());
    // The race file holds as many records as stored counts for RA, and a stored record is the
    // whole record.
    EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize).size(), static_cast<size_t>(c.stored[0]));
    if (c.stored[0] == 1) {
      EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize)[0], ra);
    }
  }
}

TEST_F(FetchWeekTest, MissingStatisticsFileIsToldBeforeTheFetchWhichRunsAsUsual) {
  // Without the statistics file, a message and a Label1 status come before the start text, and the
  // fetch still stores as usual.
  std::filesystem::remove(app_.path() / "OPTION1N" / "STALLION.dat");
  ASSERT_TRUE(WriteReplayFile(Set() / "a", {Ra(kRace1)}));
  Fetch();
  ASSERT_GE(reporter_.calls.size(), 3u);
  EXPECT_EQ(reporter_.calls[0].kind, "message");
  EXPECT_EQ(reporter_.calls[0].text,
            AppFolder::Get() + "に参照場所(展開フォルダ）に合わせてOKをクリックして初回予想因子パラメータをセットして下さい。");
  EXPECT_EQ(reporter_.calls[1].box, "Label1");
  EXPECT_EQ(reporter_.calls[1].text,
            "まだ、予想因子ウエイトが展開されていません。タスクバーにある展開先の指定をクリックして自己解凍EXEを起動させて下さい。");
  EXPECT_EQ(reporter_.calls[2].text, kFetchStartText);
  EXPECT_EQ(Records("RATHISWEEKN.dat", kRaceDetailSize).size(), 1u);
}

// The download dialog's logic, over a client whose status is scripted.
class StatusScript : public ReplayJvLink {
 public:
  // No root is needed, because the script answers every status poll.
  explicit StatusScript(std::vector<int32_t> statuses) : ReplayJvLink(""), statuses_(std::move(statuses)) {}
  // at() throws once the script runs out, so a test that polls more often than scripted fails.
  int32_t DownloadStatus() override { return statuses_.at(next_++); }
  int Cancel() override {
    ++cancels;
    return 0;
  }
  int cancels = 0;

 private:
  std::vector<int32_t> statuses_;
  size_t next_ = 0;
};

TEST(DownloadDialogModel, ShowsProgressAndClosesWhenTheStatusReachesTheCount) {
  // Statuses 0 and 3 leave the dialog open with the labels "0 / 12" and "3 / 12". Status 12 equals
  // the count and closes it.
  StatusScript jv({0, 3, 12});
  RecordingReporter reporter;
  DownloadOwner owner{12, kVbTrue};
  DownloadDialogModel m(jv, reporter, owner);
  EXPECT_EQ(m.labelText(), "Label1");
  m.StartDownloadProgress();
  EXPECT_EQ(m.progressMaximum(), 12);
  EXPECT_EQ(m.progressValue(), 0);
  EXPECT_TRUE(m.timerEnabled());
  EXPECT_EQ(m.timerIntervalMs(), 10);
  // PollDownloadStatus returns true only when the poll ends the dialog.
  EXPECT_FALSE(m.PollDownloadStatus());
  EXPECT_EQ(m.labelText(), "0 / 12");
  EXPECT_FALSE(m.PollDownloadStatus());
  EXPECT_EQ(m.labelText(), "3 / 12");
  EXPECT_EQ(m.progressValue(), 3);
  EXPECT_TRUE(m.PollDownloadStatus());
  EXPECT_EQ(m.labelText(), "12 / 12");
  EXPECT_EQ(owner.DialogResult, 0);
  EXPECT_FALSE(m.timerEnabled());
  EXPECT_FALSE(m.failed());
  EXPECT_TRUE(reporter.Messages().empty());
}

TEST(DownloadDialogModel, FailureAndCancel) {
  {
    // A negative status ends the dialog as a failure with its message, and DialogResult stays 0.
    StatusScript jv({1, -201});
    RecordingReporter reporter;
    DownloadOwner owner{5, 0};
    DownloadDialogModel m(jv, reporter, owner);
    m.StartDownloadProgress();
    m.PollDownloadStatus();
    EXPECT_TRUE(m.PollDownloadStatus());
    EXPECT_TRUE(m.failed());
    EXPECT_FALSE(m.timerEnabled());
    EXPECT_EQ(owner.DialogResult, 0);
    EXPECT_EQ(reporter.Messages(), (std::vector<std::string>{"ダウンロード失敗。RC=-201"}));
  }
  {
    // A user's cancel calls Cancel on the client once and sets DialogResult to kVbTrue.
    StatusScript jv({1});
    RecordingReporter reporter;
    DownloadOwner owner{5, 0};
    DownloadDialogModel m(jv, reporter, owner);
    m.StartDownloadProgress();
    m.PollDownloadStatus();
    m.CancelDownload();
    EXPECT_TRUE(m.closed());
    EXPECT_EQ(jv.cancels, 1);
    EXPECT_EQ(owner.DialogResult, kVbTrue);
    EXPECT_FALSE(m.gaveUp());  // the user's own cancel
    EXPECT_TRUE(reporter.Messages().empty());
  }
}

TEST(DownloadDialogModel, CountAbove16BitsIsNoFailure) {
  // 40000 is above 32767, the largest 16-bit signed value, yet the model still reads it as equal
  // to the count.
  StatusScript jv({40000});
  RecordingReporter reporter;
  DownloadOwner owner{40000, 0};
  DownloadDialogModel m(jv, reporter, owner);
  m.StartDownloadProgress();
  EXPECT_TRUE(m.PollDownloadStatus());
  EXPECT_FALSE(m.failed());
  EXPECT_EQ(m.labelText(), "40000 / 40000");
}

TEST(PollingDownloadDialog, CancelsADownloadThatNeverMoves) {
  // The status is stuck at 2 out of 5. The dialog must give up within the 100 scripted polls,
  // since one more poll throws.
  StatusScript jv(std::vector<int32_t>(100, 2));
  RecordingReporter reporter;
  DownloadOwner owner{5, 0};
  DownloadDialogModel m(jv, reporter, owner);
  PollingDownloadDialog dialog(reporter, [](std::chrono::milliseconds) {}, 10);
  dialog.RunModal(m);
  EXPECT_TRUE(m.closed());
  EXPECT_EQ(jv.cancels, 1);
  EXPECT_EQ(owner.DialogResult, kVbTrue);
  EXPECT_TRUE(dialog.gaveUp());
  EXPECT_TRUE(m.gaveUp());
  EXPECT_EQ(reporter.StatusTexts("download"),
            std::vector<std::string>{"cancelled: not done within 30 minutes, or no progress"});
}

// A download that keeps moving but never ends is cancelled at the deadline.
TEST(PollingDownloadDialog, CancelsADownloadThatRunsPastTheDeadline) {
  // The statuses rise by one each poll but never reach the count of 2147483647, and 10000 of them
  // outlast the deadline.
  std::vector<int32_t> statuses(10000);
  for (size_t i = 0; i < statuses.size(); ++i) statuses[i] = static_cast<int32_t>(i + 1);
  StatusScript jv(statuses);
  RecordingReporter reporter;
  DownloadOwner owner{2147483647, 0};
  DownloadDialogModel m(jv, reporter, owner);
  auto now = std::chrono::steady_clock::time_point();
  int polls = 0;
  PollingDownloadDialog dialog(
      reporter,
      [&](std::chrono::milliseconds ms) {
        now += ms;
        ++polls;
      },
      60000, std::chrono::minutes(1), [&] { return now; });
  // Each poll's 10 ms wait moves the fake clock on, so the one-minute deadline comes at 60000 / 10
  // = 6000 polls.
  dialog.RunModal(m);
  EXPECT_TRUE(m.closed());
  EXPECT_TRUE(dialog.gaveUp());
  EXPECT_EQ(jv.cancels, 1);
  EXPECT_EQ(owner.DialogResult, kVbTrue);
  EXPECT_EQ(polls, 6000);  // one minute of 10 ms polls
  EXPECT_EQ(reporter.StatusTexts("download"),
            std::vector<std::string>{"cancelled: not done within 1 minute, or no progress"});
}

}  // namespace
}  // namespace konshu
