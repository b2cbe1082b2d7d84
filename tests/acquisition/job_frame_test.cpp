// The frame every job runs in: the folder held against another process,
// the can-run check on the replay root, and an error that escapes a job and
// the closing text it leaves in the job's status box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/job_frame.h"
#include "common/fileresult.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "support/folder_contents.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::FolderContents;
using testing::TempDir;

// A lock on `folder` taken as another process takes it: through a
// descriptor of its own (flock locks belong to the open file, so a second
// open in this process stands for another process).
class OtherHolder {
 public:
  explicit OtherHolder(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~OtherHolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(FolderHold, NestsInOneProcessAndRefusesWhileAnotherHoldsTheFolder) {
  TempDir dir;
  const std::filesystem::path app = dir / "app";
  std::filesystem::create_directories(app);
  {
    const FolderHold outer(app);
    ASSERT_TRUE(outer.held()) << outer.refusal();
    // A job inside a job of the same process holds it too, written otherwise.
    const FolderHold inner(app / "." / "");
    EXPECT_TRUE(inner.held()) << inner.refusal();
    // The lock is taken: another process cannot have it.
    EXPECT_FALSE(OtherHolder(app).locked());
  }
  // The last hold gone, the folder is free again.
  EXPECT_TRUE(OtherHolder(app).locked());

  {
    const OtherHolder other(app);
    ASSERT_TRUE(other.locked());
    const FolderHold refused(app);
    EXPECT_FALSE(refused.held());
    EXPECT_EQ(refused.refusal(),
              "the folder " + app.string() + " is in use by another konshu run; nothing was changed");
  }
  EXPECT_TRUE(FolderHold(app).held());
  // No file is made to hold the folder.
  EXPECT_TRUE(FolderContents(app).empty());
}

TEST(CanRun, OnlyTheRealTimeJobsAreRefusedWithoutARootAndEveryJobThatReadsOneIsTold) {
  TempDir dir;
  const std::filesystem::path app = dir / "app";
  const std::filesystem::path root = dir / "replay";
  std::filesystem::create_directories(root / "0B12");
  std::filesystem::create_directories(dir / "empty");
  const std::string how = "; set it with 設定 in the main window, with --source REPLAYROOT, or as "
                          "replay_root=REPLAYROOT in " + (app / "JVLINK.ini").string();
  const std::string notSet = "no replay root is set" + how;
  const std::string gone = "the replay root " + (dir / "gone").string() + " is not a folder" + how;
  const std::string none = "the folder " + (dir / "empty").string() +
                           " is no replay root: it holds no data set folder (TOKURACETCVNRCVN, TOKURACETCOVRCOV), "
                           "no 0B30, no 0B12 and no replay.conf" + how;
  struct Case {
    RootUse use;
    std::filesystem::path root;
    bool refused;
    std::string source;
  };
  const std::vector<Case> cases = {
      {RootUse::kNone, {}, false, ""},
      {RootUse::kOpensDataSet, {}, false, notSet},
      {RootUse::kReadsRealTime, {}, true, notSet},
      {RootUse::kReadsRealTime, dir / "gone", true, gone},
      {RootUse::kOpensDataSet, dir / "empty", false, none},
      {RootUse::kReadsRealTime, root, false, ""},
      {RootUse::kOpensDataSet, root, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.use));
    SCOPED_TRACE(c.root.string());
    const CanRun can = CheckCanRun(c.use, c.root, app);
    EXPECT_EQ(can.refused, c.refused);
    EXPECT_EQ(can.source, c.source);
  }
  EXPECT_TRUE(IsMissingRootMessage("JVOpenエラー。RC=-100"));
  EXPECT_FALSE(IsMissingRootMessage("JVOpenエラー。RC=-1"));
}

// Each kind of error thrown in the middle of a job that has written one file
// aside and put another in place of nothing yet: the note names the job and
// the input where the error tells it, the files are as they were and no
// temporary is left.
TEST(RunGuarded, AnErrorThatEscapesAJobBecomesANoteAndDropsItsTemporaries) {
  TempDir dir;
  const std::filesystem::path app = dir / "app";
  std::filesystem::create_directories(app / "SOKUDO");
  ASSERT_TRUE(WriteFileBytes(app / "SOKUDO" / "RACEID.txt", "old\r\n"));
  const auto before = FolderContents(app);
  struct Case {
    std::string name;
    std::function<void()> fault;
    std::string item;  // the note's one item
  };
  const std::vector<Case> cases = {
      {"range error", [] { throw std::range_error("stoi"); }, "過去予想成績（stoi）"},
      {"no memory", [] { throw std::bad_alloc(); }, "過去予想成績（メモリが足りません）"},
      {"not an exception", [] { throw 42; }, "過去予想成績（不明なエラー）"},
      {"input named", [&] { throw JobInputError("bad date", app / "SOKUDO" / "2026.txt"); },
       "過去予想成績（SOKUDO/2026.txt: bad date）"},
      {"file write", [&] { throw FileWriteError("cannot write", app / "SOKUDO" / "x.txt", ENOSPC); },
       "過去予想成績（SOKUDO/x.txt: cannot write" + FailureNote(ENOSPC) + "）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Note> note = RunGuarded("過去予想成績", app, [&] {
      FileReplacement replacement(app / "SOKUDO" / "RACEID.txt");
      ASSERT_TRUE(replacement.Write("new\r\n"));
      ASSERT_TRUE(std::filesystem::exists(replacement.temporary()));
      c.fault();
      static_cast<void>(replacement.Commit());
    });
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(NoteText(*note), "（予期しないエラーで止まった処理: " + c.item + "）");
    EXPECT_EQ(FolderContents(app), before);
  }
  EXPECT_FALSE(RunGuarded("過去予想成績", app, [] {}).has_value());
}

// A job that wrote its start text and was stopped by an error closes its box
// as one that ran to its end: its own words, then the note; a job without a
// box is told only by the closing text the front end shows. A job that ends
// on its own is left to close its box itself.
TEST(RunClosing, AnEscapedErrorClosesTheJobsStatusBox) {
  TempDir dir;
  const std::filesystem::path app = dir / "app";
  std::filesystem::create_directories(app);
  const std::string note = "（予期しないエラーで止まった処理: ① 今週開催取得（RA01.txt: broken））";
  const auto fails = [&](Reporter& reporter) {
    reporter.Status("Text1", "今週開催取得開始しました。しばらくお待ち下さい。。。。。");
    throw JobInputError("broken", app / "RA01.txt");
  };
  struct Case {
    std::string name;
    JobClose close;
    std::vector<std::string> text1;  // the texts Text1 receives, in order
  };
  const std::vector<Case> cases = {
      {"box", {"Text1", "今週開催取得終了"},
       {"今週開催取得開始しました。しばらくお待ち下さい。。。。。", "今週開催取得終了" + note}},
      {"no box", {}, {"今週開催取得開始しました。しばらくお待ち下さい。。。。。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingReporter reporter;
    const std::optional<ClosingText> closing =
        RunClosing("① 今週開催取得", app, reporter, c.close, [&] { fails(reporter); });
    ASSERT_TRUE(closing.has_value());
    EXPECT_TRUE(closing->Failed());
    EXPECT_EQ(closing->Text(), std::string(c.close.text) + note);
    EXPECT_EQ(reporter.StatusTexts("Text1"), c.text1);
  }
  testing::RecordingReporter reporter;
  EXPECT_FALSE(RunClosing("① 今週開催取得", app, reporter, {"Text1", "今週開催取得終了"},
                          [&] { reporter.Status("Text1", "started"); })
                   .has_value());
  EXPECT_EQ(reporter.StatusTexts("Text1"), std::vector<std::string>{"started"});
}

}  // namespace
}  // namespace konshu
