/*
 * Tests for ReplayJvLink, which serves the records of files in a root folder through JVInit,
 * JVOpen, JVRead, RealTimeOpen, DownloadStatus, Cancel, FileDelete and Close, with faults injected
 * from a replay.conf at the root. Reads are gathered as Read values, so a whole sequence of
 * results checks in one comparison. Further tests cover the helpers and settings around the link:
 * LeadingLineEnds, CheckReplayRoot, ReplayConfig::Parse, loading and saving JvLinkSettings, and
 * the settings dialog hook that changes and keeps the root.
 */
#include "acquisition/replay_jvlink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/file_size_limit.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::TempDir;

// One read as the caller sees it: the result, and the record or file name.
struct Read {
  int rc;
  std::string text;  // the record for rc > 0, the file name for a damaged file
  bool operator==(const Read&) const = default;
};

// Lets gtest print both sides of a failed comparison of reads.
std::ostream& operator<<(std::ostream& os, const Read& r) { return os << "{" << r.rc << ", \"" << r.text << "\"}"; }

// The result of a record read is its length, so R("A2\r\n") expects {4, "A2\r\n"}.
Read R(std::string record) { return {static_cast<int>(record.size()), std::move(record)}; }
// Only damaged-file results carry a name; every other code expects an empty text.
Read Code(int rc, std::string name = "") { return {rc, std::move(name)}; }

// Each read gets a fresh buffer of NULs, and the whole buffer is stored. R(...) comparisons
// therefore hold only if JVRead leaves the buffer exactly as long as the record.
std::vector<Read> ReadN(JvLink& jv, int n) {
  std::vector<Read> out;
  for (int i = 0; i < n; ++i) {
    std::string buffer(kJvReadBufferSize, '\0');
    std::string file;
    int rc = jv.JVRead(buffer, kJvReadBufferSize, file);
    if (rc > 0) out.push_back({rc, buffer});
    else if (rc == kJvReadDamagedFile || rc == kJvReadDamagedFile2) out.push_back({rc, file});
    else out.push_back({rc, ""});
  }
  return out;
}

// Always opens the week data set from the start; the last-time output is dropped.
int Open(JvLink& jv, int32_t& readCount, int32_t& downloadCount) {
  std::string last;
  return jv.JVOpen(kWeekDataSet, kFromTimeAll, kOpenOptionThisWeek, readCount, downloadCount, last);
}

// A data set of two files given in reverse name order on disk creation, so
// that name order is what serves them.
class ReplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(set_);
    ASSERT_TRUE(WriteFileBytes(set_ / "b.dat", "B1\r\n"));
    // a.dat's first record is 6 bytes and its second 4, which the read-size test relies on.
    ASSERT_TRUE(WriteFileBytes(set_ / "a.dat", "A1xx\r\nA2\r\n"));
  }
  // Replaces any earlier settings, so a link must be made or re-initialised after the call to see
  // the new ones.
  void Conf(const std::string& text) { ASSERT_TRUE(WriteFileBytes(dir_.path() / "replay.conf", text)); }

  TempDir dir_;
  // Members initialise in declaration order, so dir_ must stay declared before set_.
  std::filesystem::path set_ = dir_.path() / std::string(kWeekDataSet);
};

TEST_F(ReplayFixture, ServesFilesInNameOrderWithMinusOneBetweenAndZeroAtTheEnd) {
  ReplayJvLink jv(dir_.path());
  EXPECT_EQ(jv.JVInit("id"), 0);
  int32_t readCount = -5, downloadCount = -5;
  // Counts start at -5 so the test shows that the open writes both of them.
  ASSERT_EQ(Open(jv, readCount, downloadCount), 0);
  EXPECT_EQ(readCount, 2);
  EXPECT_EQ(downloadCount, 0);
  // readCount is the number of files. Six reads give a.dat's two records, -1 as the file changes,
  // b.dat's record, and then 0 for every read after the end.
  EXPECT_EQ(ReadN(jv, 6), (std::vector<Read>{R("A1xx\r\n"), R("A2\r\n"), Code(-1), R("B1\r\n"), Code(0), Code(0)}));

  std::string buffer, file;
  jv.Close();
  // After Close there is nothing to read, the same as before any open.
  EXPECT_EQ(jv.JVRead(buffer, kJvReadBufferSize, file), kJvReadNothingOpen);
}

TEST_F(ReplayFixture, ReadFileNameIsTheServedFile) {
  ReplayJvLink jv(dir_.path());
  int32_t rc = 0, dc = 0;
  Open(jv, rc, dc);
  std::string buffer, file;
  jv.JVRead(buffer, kJvReadBufferSize, file);
  // The name given is the file's own name, without the data set folder.
  EXPECT_EQ(file, "a.dat");
}

TEST_F(ReplayFixture, NothingOpenGivesMinus203) {
  ReplayJvLink jv(dir_.path());
  std::string buffer, file;
  EXPECT_EQ(jv.JVRead(buffer, kJvReadBufferSize, file), kJvReadNothingOpen);
  // A real-time open of a key without data opens nothing.
  jv.RealTimeOpen(kRealTimeDay, "20260516");
  EXPECT_EQ(jv.JVRead(buffer, kJvReadBufferSize, file), kJvReadNothingOpen);
}

TEST_F(ReplayFixture, DamagedFileAnswersUntilDeletedThenTheSetIsServedAgainFromItsFirstFile) {
  // A damaged entry is a file name and the result its reads give.
  Conf("damaged = b.dat -403\n");
  ReplayJvLink jv(dir_.path());
  int32_t rc = 0, dc = 0;
  Open(jv, rc, dc);
  // On reaching b.dat the link does not move on: each further read repeats -403 and the name.
  EXPECT_EQ(ReadN(jv, 5),
            (std::vector<Read>{R("A1xx\r\n"), R("A2\r\n"), Code(-1), Code(-403, "b.dat"), Code(-403, "b.dat")}));
  // Closing and reopening without the delete does not mend it.
  jv.Close();
  Open(jv, rc, dc);
  EXPECT_EQ(ReadN(jv, 4), (std::vector<Read>{R("A1xx\r\n"), R("A2\r\n"), Code(-1), Code(-403, "b.dat")}));

  // After FileDelete and a reopen, b.dat's record is served, so the file itself is still read.
  jv.FileDelete("b.dat");
  jv.Close();
  Open(jv, rc, dc);
  EXPECT_EQ(ReadN(jv, 5), (std::vector<Read>{R("A1xx\r\n"), R("A2\r\n"), Code(-1), R("B1\r\n"), Code(0)}));
}

TEST_F(ReplayFixture, DownloadStatusRisesToExactlyTheCountOrFailsWhenTold) {
  struct Case {
    std::string conf;
    std::vector<int32_t> statuses;
  };
  // The first setting makes the status rise by one per call and stay at the count. A fail setting
  // with a call number fails from that call on, and one without a number fails at the first call.
  // With no settings the status is 0.
  const std::vector<Case> cases = {
      {"download_count = 3\n", {1, 2, 3, 3}},
      {"download_count = 3\ndownload_fail = -502 3\n", {1, 2, -502, -502}},
      {"download_count = 3\ndownload_fail = -201\n", {-201}},
      {"", {0, 0}},
  };
  for (const Case& c : cases) {
    // Each case rewrites the settings and builds a new link, so no case sees another's state.
    Conf(c.conf);
    ReplayJvLink jv(dir_.path());
    int32_t rc = 0, dc = 0;
    Open(jv, rc, dc);
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.statuses.size(); ++i) got.push_back(jv.DownloadStatus());
    EXPECT_EQ(got, c.statuses) << c.conf;
  }
}

TEST_F(ReplayFixture, CancelStopsTheStatusWhereItWas) {
  Conf("download_count = 5\n");
  ReplayJvLink jv(dir_.path());
  int32_t rc = 0, dc = 0;
  Open(jv, rc, dc);
  // The open reports the configured count as its download count.
  EXPECT_EQ(dc, 5);
  jv.DownloadStatus();
  jv.DownloadStatus();
  jv.Cancel();
  // After two calls the status stood at 2; Cancel holds it there.
  EXPECT_EQ(jv.DownloadStatus(), 2);
  EXPECT_EQ(jv.DownloadStatus(), 2);
}

TEST_F(ReplayFixture, InjectedInitOpenAndReadResults) {
  // init_result is what JVInit returns; read_error = 2 -502 makes the second read after each open
  // return -502.
  Conf("init_result = -101\nread_error = 2 -502\n");
  ReplayJvLink jv(dir_.path());
  EXPECT_EQ(jv.JVInit("x"), -101);
  int32_t rc = 0, dc = 0;
  Open(jv, rc, dc);
  // The injected result takes the read's place; the record is not lost.
  EXPECT_EQ(ReadN(jv, 3), (std::vector<Read>{R("A1xx\r\n"), Code(-502), R("A2\r\n")}));
  // Counted again after every open.
  Open(jv, rc, dc);
  EXPECT_EQ(ReadN(jv, 2), (std::vector<Read>{R("A1xx\r\n"), Code(-502)}));

  Conf("open_result = -301\n");
  // The new open_result takes effect after JVInit here.
  jv.JVInit("x");
  EXPECT_EQ(Open(jv, rc, dc), -301);
  std::string buffer, file;
  // A failed open leaves nothing open.
  EXPECT_EQ(jv.JVRead(buffer, kJvReadBufferSize, file), kJvReadNothingOpen);
}

TEST_F(ReplayFixture, MissingDataSetHasNoFilesAndMissingRootIsAnOpenError) {
  ReplayJvLink jv(dir_.path());
  int32_t rc = -1, dc = -1;
  std::string last;
  // A data set without a folder under the root opens with no files, and its first read is the end.
  EXPECT_EQ(jv.JVOpen("TOKURACETCOVRCOV", kFromTimeAll, 2, rc, dc, last), 0);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadN(jv, 1), (std::vector<Read>{Code(0)}));

  ReplayJvLink nowhere(dir_.path() / "missing");
  EXPECT_EQ(Open(nowhere, rc, dc), kReplayNoRoot);
  ReplayJvLink unset("");
  // An empty root path fails in the same way as a root that does not exist.
  EXPECT_EQ(Open(unset, rc, dc), kReplayNoRoot);
}

// The file is named, and a run of zero bytes is named as no record at all.
TEST_F(ReplayFixture, RecordLongerThanTheReadSizeIsAnErrorAndPassedOver) {
  // With read size 4, the 6-byte "A1xx\r\n" returns kReplayRecordTooLong and FailedFile names the
  // set and file with a reason. The next read moves on to "A2\r\n", which fits exactly.
  ReplayJvLink jv(dir_.path());
  int32_t rc = 0, dc = 0;
  Open(jv, rc, dc);
  std::string buffer, file;
  EXPECT_EQ(jv.JVRead(buffer, 4, file), kReplayRecordTooLong);  // "A1xx\r\n" is 6 bytes
  EXPECT_EQ(jv.FailedFile(), "TOKURACETCVNRCVN/a.dat（読み込みの大きさを超えるレコードがあります）");
  EXPECT_EQ(jv.JVRead(buffer, 4, file), 4);
  EXPECT_EQ(buffer, "A2\r\n");

  // A 6-byte run of NULs before A2 also fails the read, but FailedFile gives a different reason.
  ASSERT_TRUE(WriteFileBytes(set_ / "a.dat", std::string(6, '\0') + "A2\r\n"));
  Open(jv, rc, dc);
  EXPECT_EQ(jv.JVRead(buffer, 4, file), kReplayRecordTooLong);
  EXPECT_EQ(jv.FailedFile(), "TOKURACETCVNRCVN/a.dat（種別の違うレコードがあります）");
}

// A bare LF ends a record too; empty lines in a row come as one read of
// line ends, at most the read size.
TEST_F(ReplayFixture, LfEndsARecordAndEmptyLinesComeTogether) {
  std::filesystem::remove(set_ / "b.dat");
  const std::string run(20, '\n');
  // The reads trace as follows. "A1\n" ends at its bare LF. "\r\n\r\n\n" comes as one 5-byte read.
  // The run of 20 LFs is one read, and "A4", which has no line end, is the last record.
  ASSERT_TRUE(WriteFileBytes(set_ / "a.dat", "A1\nA2\r\n\r\n\r\n\nA3" + std::string("\r\n") + run + "A4"));
  ReplayJvLink jv(dir_.path());
  int32_t rc = 0, dc = 0;
  Open(jv, rc, dc);
  EXPECT_EQ(ReadN(jv, 5), (std::vector<Read>{R("A1\n"), R("A2\r\n"), R("\r\n\r\n\n"), R("A3\r\n"), R(run)}));
  EXPECT_EQ(ReadN(jv, 2), (std::vector<Read>{R("A4"), Code(0)}));

  Open(jv, rc, dc);
  std::string buffer, file;
  // Skips the first four reads, which fit in 8 bytes.
  for (int i = 0; i < 4; ++i) jv.JVRead(buffer, 8, file);
  EXPECT_EQ(jv.JVRead(buffer, 8, file), 8);  // the run of 20, cut at the read size
  EXPECT_EQ(jv.JVRead(buffer, 8, file), 8);
  // The 20-byte run is served in pieces of 8, 8 and 4, and only then does A4 follow.
  EXPECT_EQ(jv.JVRead(buffer, 8, file), 4);
  EXPECT_EQ(jv.JVRead(buffer, 8, file), 2);
  EXPECT_EQ(buffer, "A4");
}

TEST(LeadingLineEnds, CountsTheRunAndItsLineFeeds) {
  int64_t feeds = -1;
  // On an empty text the run is 0 and so is the feed count.
  EXPECT_EQ(LeadingLineEnds("", &feeds), 0u);
  EXPECT_EQ(feeds, 0);
  // A text that starts with another byte has no leading run.
  EXPECT_EQ(LeadingLineEnds("RA\r\n", &feeds), 0u);
  // The run stops at X after 4 bytes, 2 of them LFs.
  EXPECT_EQ(LeadingLineEnds("\r\n\r\nX\r\n", &feeds), 4u);
  EXPECT_EQ(feeds, 2);
  // Long runs, with the first other byte at every place of an eight-byte word.
  for (size_t other = 0; other < 40; ++other) {
    std::string text;
    // CR is put at every third place and LF elsewhere. The space at 'other' ends the run, so the
    // run's length is 'other'. For other = 4 the run is "\r\n\n\r", which holds two LFs.
    for (size_t i = 0; i < 64; ++i) text += i % 3 == 0 ? '\r' : '\n';
    text[other] = ' ';
    size_t lf = 0;
    for (size_t i = 0; i < other; ++i) lf += text[i] == '\n';
    EXPECT_EQ(LeadingLineEnds(text, &feeds), other);
    EXPECT_EQ(feeds, static_cast<int64_t>(lf));
  }
}

TEST_F(ReplayFixture, RealTimeOpenServesOneFileWithoutMinusOne) {
  std::filesystem::create_directories(dir_.path() / "0B30");
  std::filesystem::create_directories(dir_.path() / "0B12");
  // Each kind of real-time open reads its key as a file name under its own folder.
  ASSERT_TRUE(WriteFileBytes(dir_.path() / "0B30" / "2026051606030511", "O1a\r\nO2b\r\nO4c\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir_.path() / "0B12" / "20260516", "RAx\r\nSEy\r\n"));
  ReplayJvLink jv(dir_.path());
  jv.JVInit("rt");
  jv.RealTimeOpen(kRealTimeRaceOdds, "2026051606030511");
  // A real-time open serves a single file, so the end comes straight after the last record with no
  // -1 between.
  EXPECT_EQ(ReadN(jv, 4), (std::vector<Read>{R("O1a\r\n"), R("O2b\r\n"), R("O4c\r\n"), Code(0)}));
  jv.Close();
  jv.RealTimeOpen(kRealTimeDay, "20260516");
  EXPECT_EQ(ReadN(jv, 3), (std::vector<Read>{R("RAx\r\n"), R("SEy\r\n"), Code(0)}));
  // A key cannot reach outside its folder.
  jv.RealTimeOpen(kRealTimeDay, "../0B30/2026051606030511");
  // A key that climbs out of its folder opens nothing.
  EXPECT_EQ(ReadN(jv, 1), (std::vector<Read>{Code(kJvReadNothingOpen)}));
}

// A folder is a replay root when it holds any of a replay's entries (in
// any letter case); a folder holding none of them, such as an application
// folder given in its place, is not, and nothing is opened in it.
TEST(ReplayRoot, AFolderWithoutAnyReplayEntryIsNoRoot) {
  // Each case builds a fresh temporary folder holding only the listed entries.
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // made under the root
    std::vector<std::string> files;    // files made under the root
    ReplayRootState state;
  };
  const std::vector<Case> cases = {
      {"week data set", {"TOKURACETCVNRCVN"}, {}, ReplayRootState::kRoot},
      {"odds data set", {"TOKURACETCOVRCOV"}, {}, ReplayRootState::kRoot},
      {"real-time race odds", {"0B30"}, {}, ReplayRootState::kRoot},
      {"real-time days in lower case", {"0b12"}, {}, ReplayRootState::kRoot},
      {"settings alone", {}, {"replay.conf"}, ReplayRootState::kRoot},
      {"empty folder", {}, {}, ReplayRootState::kNoReplayEntries},
      {"an application folder", {"KAIME", "RACE", "OPTION1N"}, {"RATHISWEEKN.dat", "JVLINK.ini"},
       ReplayRootState::kNoReplayEntries},
      {"a data set name as a file", {}, {"TOKURACETCVNRCVN", "0B12"}, ReplayRootState::kNoReplayEntries},
      {"settings as a folder", {"replay.conf"}, {}, ReplayRootState::kNoReplayEntries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& f : c.folders) std::filesystem::create_directories(dir.path() / f);
    for (const std::string& f : c.files) ASSERT_TRUE(WriteFileBytes(dir.path() / f, ""));
    // Each case also opens the link on the folder. On a root, both opens succeed with nothing to
    // read. On any other folder, both refuse with kReplayNoRoot.
    EXPECT_EQ(CheckReplayRoot(dir.path()), c.state);

    ReplayJvLink jv(dir.path());
    int32_t readCount = -1, downloadCount = -1;
    const int open = Open(jv, readCount, downloadCount);
    const int realTime = jv.RealTimeOpen(kRealTimeDay, "20260516");
    if (c.state == ReplayRootState::kRoot) {
      EXPECT_EQ(open, 0);
      EXPECT_EQ(readCount, 0);  // nothing for the week: no data
      EXPECT_EQ(realTime, 0);
    } else {
      EXPECT_EQ(open, kReplayNoRoot);
      EXPECT_EQ(realTime, kReplayNoRoot);
    }
    // In neither case is anything left open, since no case supplies data.
    EXPECT_FALSE(jv.isOpen());
  }
  TempDir dir;
  EXPECT_EQ(CheckReplayRoot(""), ReplayRootState::kNotSet);
  // A path that does not exist and a path to a plain file are both not folders.
  EXPECT_EQ(CheckReplayRoot(dir.path() / "missing"), ReplayRootState::kNotAFolder);
  ASSERT_TRUE(WriteFileBytes(dir.path() / "file", ""));
  EXPECT_EQ(CheckReplayRoot(dir.path() / "file"), ReplayRootState::kNotAFolder);
}

TEST(ReplayConfig, ParsesSettingsAndListsWhatItCannotRead) {
  // Lines after the first download_count each fail on their own, and so does the line without an
  // equals sign. That makes six problems. Each failing line leaves its field as it was: 12, 0 and
  // 0.
  ReplayConfig c = ReplayConfig::Parse(
      "# faults\r\n"
      "download_count = 12\r\n"
      "damaged = RA01.dat -402\n"
      "damaged = RA02.dat -403\n"
      "damaged = RA03.dat -502\n"  // not a damaged-file result
      "read_error = 0 -502\n"      // reads count from 1
      "download_count = -1\n"
      "open_result = abc\n"
      "colour = red\n"
      "no equals sign\n");
  EXPECT_EQ(c.downloadCount, 12);
  EXPECT_EQ(c.damaged, (std::map<std::string, int>{{"RA01.dat", -402}, {"RA02.dat", -403}}));
  EXPECT_EQ(c.readErrorAt, 0);
  EXPECT_EQ(c.openResult, 0);
  EXPECT_EQ(c.problems.size(), 6u);
}

TEST(JvLinkSettingsFile, KeepsTheRootAndIdentifiersAndNothingElse) {
  TempDir app;
  // With no settings file, the root is empty and the identifiers take their defaults.
  JvLinkSettings none = JvLinkSettings::Load(app.path());
  EXPECT_EQ(none.replayRoot, "");
  EXPECT_EQ(none.ids.trifectaOdds, "UNKNOWN");
  EXPECT_FALSE(none.ids.weekData.empty());

  JvLinkSettings s;
  s.replayRoot = "/データ/replay";
  s.ids.weekData = "AB123456/CD654321/TEST/ver.2026.1.1";
  ASSERT_TRUE(s.Save(app.path()));
  auto bytes = ReadFileBytes(app.path() / "JVLINK.ini");
  ASSERT_TRUE(bytes);
  // The root is stored in CP932 and the line ends with CRLF.
  EXPECT_NE(bytes->find("replay_root=" + Utf8ToCp932("/データ/replay") + "\r\n"), std::string::npos);
  JvLinkSettings back = JvLinkSettings::Load(app.path());
  EXPECT_EQ(back.replayRoot, s.replayRoot);
  EXPECT_EQ(back.ids.weekData, s.ids.weekData);
  EXPECT_EQ(back.ids.oddsAndResults, s.ids.oddsAndResults);
  // The download deadline is written only when it is not the default.
  EXPECT_EQ(bytes->find("download_deadline_minutes"), std::string::npos);
  EXPECT_EQ(back.downloadDeadlineMinutes, 30);
  s.downloadDeadlineMinutes = 5;
  ASSERT_TRUE(s.Save(app.path()));
  EXPECT_EQ(JvLinkSettings::Load(app.path()).downloadDeadlineMinutes, 5);
  // A deadline that is zero, negative, not a number or empty loads as the default of 30.
  for (const char* bad : {"0", "-3", "x", ""}) {
    ASSERT_TRUE(WriteFileBytes(app.path() / "JVLINK.ini", std::string("download_deadline_minutes=") + bad + "\r\n"));
    EXPECT_EQ(JvLinkSettings::Load(app.path()).downloadDeadlineMinutes, 30) << bad;
  }
}

// A full disk while the settings are saved: the save says so and the
// settings kept before stay whole.
TEST(JvLinkSettingsFile, AFailedSaveKeepsTheSettingsKeptBefore) {
  // The save writes the whole file aside and replaces the old one only on success. With the size
  // limit in force the write fails, the old root loads back, and no leftover file stays in the
  // folder.
  TempDir app;
  JvLinkSettings s;
  s.replayRoot = "/replay/old";
  ASSERT_TRUE(s.Save(app.path()));
  s.replayRoot = "/replay/new";
  {
    konshu::testing::FileSizeLimit disk(16);
    EXPECT_FALSE(s.Save(app.path()));
  }
  EXPECT_EQ(JvLinkSettings::Load(app.path()).replayRoot, "/replay/old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app.path()), std::filesystem::directory_iterator()), 1);
}

TEST(ReplaySettingsDialog, KeepsTheChosenRootInTheApplicationFolder) {
  TempDir app, root;
  ReplayJvLink jv("", app.path());
  // Without a hook the call returns -1.
  EXPECT_EQ(jv.SettingsDialog(), -1);  // no dialog to show

  std::string offered = "unset";
  jv.SetSettingsDialogHook([&](const std::string& current) -> std::optional<std::string> {
    offered = current;
    return std::nullopt;
  });
  // A hook that returns nothing counts as a cancel. It gets the current root, empty here, and no
  // settings file is written.
  EXPECT_EQ(jv.SettingsDialog(), 0);  // cancelled: nothing kept
  EXPECT_EQ(offered, "");
  EXPECT_FALSE(std::filesystem::exists(app.path() / "JVLINK.ini"));

  jv.SetSettingsDialogHook([&](const std::string&) -> std::optional<std::string> { return root.path().string(); });
  EXPECT_EQ(jv.SettingsDialog(), 0);
  // A chosen folder becomes the link's root and is saved as replay_root in the application folder.
  EXPECT_EQ(jv.root(), root.path());
  EXPECT_EQ(JvLinkSettings::Load(app.path()).replayRoot, root.path().string());

  // A folder where the choice cannot be kept is a failure.
  ReplayJvLink broken("", app.path() / "no" / "such");
  broken.SetSettingsDialogHook([&](const std::string&) -> std::optional<std::string> { return root.path().string(); });
  // When the settings file cannot be written, the dialog returns -1 even though a folder was
  // chosen.
  EXPECT_EQ(broken.SettingsDialog(), -1);
}

}  // namespace
}  // namespace konshu
