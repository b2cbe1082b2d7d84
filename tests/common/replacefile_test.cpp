#include "common/replacefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "common/notes.h"
#include "common/paths.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/file_size_limit.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::FileSizeLimit;
using testing::TempDir;

bool NoTemporaryLeft(const std::filesystem::path& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".tmp") return false;
  return true;
}

TEST(ReplaceFileWhole, TakesThePlaceOfTheOldFileOnlyWhenTheWholeWriteSucceeded) {
  TempDir dir;
  const std::filesystem::path file = dir / "SETHISWEEKNNEW.dat";
  const std::string old(555 * 3, 'o');
  ASSERT_TRUE(WriteFileBytes(file, old));

  // A disk that fills up halfway through the new contents.
  {
    FileSizeLimit disk(555 * 4 + 100);
    EXPECT_FALSE(ReplaceFileWhole(file, std::string(555 * 8, 'n')));
  }
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));

  // A folder that is a file: nothing can be written there.
  EXPECT_FALSE(ReplaceFileWhole(file / "x.dat", "n"));

  EXPECT_TRUE(ReplaceFileWhole(file, std::string(555 * 8, 'n')));
  EXPECT_EQ(ReadFileBytes(file), std::string(555 * 8, 'n'));
  EXPECT_TRUE(ReplaceFileWhole(dir / "new.dat", ""));
  EXPECT_EQ(ReadFileBytes(dir / "new.dat"), "");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

TEST(FileReplacement, PiecewiseWriteIsCommittedOrDropped) {
  TempDir dir;
  const std::filesystem::path file = dir / "RATHISWEEKN.dat";
  ASSERT_TRUE(WriteFileBytes(file, "old"));
  // What a killed job left under the temporary name does not count.
  ASSERT_TRUE(WriteFileBytes(TemporaryBeside(file), "left over"));
  {
    FileReplacement r(file);
    const int fd = r.OpenTemporary();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadFileBytes(r.temporary()), "");
    EXPECT_EQ(WriteAll(fd, "ab"), 2u);
    ::close(fd);
  }  // neither committed nor kept: dropped
  EXPECT_EQ(ReadFileBytes(file), "old");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
  ASSERT_TRUE(WriteFileBytes(TemporaryBeside(file), "left over again"));
  {
    FileReplacement r(file);
    {
      const int fd = r.OpenTemporary();
      ASSERT_GE(fd, 0);
      ::close(fd);
      RecordFile made(r.temporary(), 2);
      ASSERT_TRUE(made.Write(1, "ab"));
      ASSERT_TRUE(made.Write(2, "cd"));
    }
    EXPECT_TRUE(r.Commit());
  }
  EXPECT_EQ(ReadFileBytes(file), "abcd");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));

  // A folder where the file should be is not swapped away.
  const std::filesystem::path folder = dir / "RACE";
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(WriteFileBytes(folder / "inside.dat", "kept"));
  EXPECT_FALSE(ReplaceFileWhole(folder, "n"));
  EXPECT_EQ(ReadFileBytes(folder / "inside.dat"), "kept");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

// A link put under a temporary's name (before the job, or while it runs) is
// removed and never written through, be it to a file or to nothing yet.
TEST(ReplaceFileWhole, NeverWritesThroughALinkUnderTheTemporaryName) {
  TempDir dir;
  const std::filesystem::path file = dir / "RACE.dat";
  const std::filesystem::path victim = dir / "victim.txt";
  const std::filesystem::path nowhere = dir / "made through a link.txt";
  ASSERT_TRUE(WriteFileBytes(file, "old"));
  ASSERT_TRUE(WriteFileBytes(victim, "someone else's"));
  for (const std::filesystem::path& to : {victim, nowhere}) {
    SCOPED_TRACE(to.filename().string());
    std::filesystem::create_symlink(to, TemporaryBeside(file));
    EXPECT_TRUE(ReplaceFileWhole(file, "new"));
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_TRUE(NoTemporaryLeft(dir.path()));
  }
  EXPECT_EQ(ReadFileBytes(victim), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(nowhere));

  // The writers that make temporaries anew do the same.
  std::filesystem::create_symlink(victim, TemporaryBeside(file));
  {
    FileReplacement r(file);
    LineWriter out(r.temporary(), LineWriter::Mode::Truncate);
    out.WriteLine("lines");
    ASSERT_TRUE(out.Close());
    EXPECT_TRUE(r.Commit());
  }
  EXPECT_EQ(ReadFileBytes(file), "lines\r\n");
  EXPECT_EQ(ReadFileBytes(victim), "someone else's");

  // A folder under the temporary's name stays, and the write fails.
  std::filesystem::create_directories(TemporaryBeside(file) / "inside");
  EXPECT_FALSE(ReplaceFileWhole(file, "newer"));
  EXPECT_EQ(ReadFileBytes(file), "lines\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(TemporaryBeside(file) / "inside"));
}

// Exchanges that fail as a file system without them does, or as one that
// refuses them.
int g_exchangeError = 0;
int g_exchangeCalls = 0;
int FailingExchange(const char*, const char*) {
  ++g_exchangeCalls;
  errno = g_exchangeError;
  return -1;
}

class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    g_exchangeCalls = 0;
    SetExchangeCallForTesting(FailingExchange);
  }
  void TearDown() override { SetExchangeCallForTesting(nullptr); }
};

// Without an exchange the new file is renamed over the old one.
TEST_F(Exchange, NotSupportedFallsBackToARename) {
  for (const int error : {EINVAL, ENOTSUP, ENOSYS}) {
    SCOPED_TRACE(error);
    TempDir dir;
    const std::filesystem::path file = dir / "KAIME.dat";
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    g_exchangeError = error;
    g_exchangeCalls = 0;
    EXPECT_TRUE(ReplaceFileWhole(file, "new"));
    EXPECT_EQ(g_exchangeCalls, 1);
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_TRUE(NoTemporaryLeft(dir.path()));
    EXPECT_EQ(RefusalReason(file), "");
  }
}

// A refused exchange keeps the old file, leaves no temporary and says why;
// the next replacement that succeeds forgets it. Other errors give no reason.
TEST_F(Exchange, RefusedKeepsTheOldFileAndSaysWhy) {
  struct Case {
    int error;
    const char* reason;
  };
  for (const Case& c : {Case{EPERM, "許可されていない操作です"}, Case{EACCES, "許可がありません"}, Case{EIO, ""}}) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    const std::filesystem::path file = dir / "RACE.dat";
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    g_exchangeError = c.error;
    EXPECT_FALSE(ReplaceFileWhole(file, "new"));
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_TRUE(NoTemporaryLeft(dir.path()));
    EXPECT_EQ(RefusalReason(file), c.reason);
    EXPECT_EQ(RefusalNote(file), *c.reason ? "（" + std::string(c.reason) + "）" : "");
    EXPECT_EQ(RefusalReason(dir / "other.dat"), "");
    SetExchangeCallForTesting(nullptr);
    EXPECT_TRUE(ReplaceFileWhole(file, "new"));
    EXPECT_EQ(RefusalReason(file), "");
    SetExchangeCallForTesting(FailingExchange);
  }
}

int ExchangeThenFail(const char* from, const char* to) {
  if (g_exchangeCalls++ == 0) return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
  errno = EIO;
  return -1;
}

// A folder put in a listed file's place is swapped back; when it cannot be,
// it stays under the temporary's name, whole, and the replacement fails.
TEST_F(Exchange, AFolderThatCannotBeSwappedBackIsKept) {
  TempDir dir;
  const std::filesystem::path file = dir / "New.dat";
  ASSERT_TRUE(WriteFileBytes(file, "listed as a file"));
  const TrustedListings run;
  ASSERT_EQ(KnownInListing(file), KnownEntry::kFile);
  ASSERT_TRUE(std::filesystem::remove(file));
  std::filesystem::create_directory(file);
  ASSERT_TRUE(WriteFileBytes(file / "inside.dat", "kept"));
  SetExchangeCallForTesting(ExchangeThenFail);
  {
    FileReplacement r(file);
    const int fd = r.OpenTemporary();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "new"), 3u);
    ASSERT_EQ(::close(fd), 0);
    EXPECT_FALSE(r.Commit());
  }
  EXPECT_EQ(g_exchangeCalls, 2);
  EXPECT_EQ(ReadFileBytes(TemporaryBeside(file) / "inside.dat"), "kept");
  EXPECT_EQ(ReadFileBytes(file), "new");
}

TEST(Notes, NameTheFirstFewAndSayThereAreMore) {
  EXPECT_EQ(FirstFewItems({}), "");
  EXPECT_EQ(FirstFewItems({"a", "b"}), " a b");
  EXPECT_EQ(FirstFewItems({"a", "b", "c", "d", "e"}), " a b c d e");
  EXPECT_EQ(FirstFewItems({"a", "b", "c", "d", "e", "f", "g"}), " a b c d e ほか");
  EXPECT_EQ(FirstFewQuoted({"x", "y"}, 1), " \"x\" ほか");
}

}  // namespace
}  // namespace konshu
