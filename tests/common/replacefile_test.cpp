#include "common/replacefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "common/notes.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/file_size_limit.h"
#include "support/io_faults.h"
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

// Contents whose write failed never take the target's place: the commit
// gives the write's failure and the target keeps its bytes. A later write
// that succeeds is committed as usual.
TEST(FileReplacement, ACommitAfterAFailedWritePutsNothingInPlace) {
  TempDir dir;
  const std::filesystem::path file = dir / "HRRIALTIME.dat";
  ASSERT_TRUE(WriteFileBytes(file, "old"));
  {
    FileReplacement r(file);
    SetWriteErrorForTesting(ENOSPC);  // the disk is full: the temporary is made, empty
    const WriteResult written = r.Write("new");
    SetWriteErrorForTesting(0);
    ASSERT_EQ(written, WriteResult::Failed(ENOSPC));
    EXPECT_EQ(r.Commit(), WriteResult::Failed(ENOSPC));
  }
  EXPECT_EQ(ReadFileBytes(file), "old");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
  {
    FileReplacement r(file);
    {
      FileSizeLimit disk(2);
      EXPECT_FALSE(r.Write("new"));
    }
    ASSERT_TRUE(r.Write("new"));
    EXPECT_TRUE(r.Commit());
  }
  EXPECT_EQ(ReadFileBytes(file), "new");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

// A link put under a temporary's name (before the job, or while it runs) is
// removed and never written through, be it to a file or to nothing yet.
// A link to a folder in a file's place is the folder's: refused with its
// reason, the link and the folder left as they were, whether a run's
// listing of the folder (which follows links) or the file system is asked.
TEST(ReplaceFileWhole, ALinkToAFolderInTheFilesPlaceIsRefusedInARunAndOutside) {
  for (const bool inRun : {true, false}) {
    SCOPED_TRACE(inRun ? "in a run" : "outside a run");
    TempDir dir;
    std::filesystem::create_directories(dir / "elsewhere");
    std::filesystem::create_directories(dir / "KAIME");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "KAIME" / "RACE.dat");
    std::optional<TrustedListings> run;
    if (inRun) {
      run.emplace();
      ASSERT_EQ(KnownInListing(dir / "KAIME" / "RACE.dat"), KnownEntry::kFolder);
    }
    const WriteResult written = ReplaceFileWhole(dir / "KAIME" / "RACE.dat", "new");
    EXPECT_EQ(written, WriteResult::Failed(EISDIR));
    FileReplacementChain chain;
    EXPECT_EQ(chain.Replace(dir / "KAIME" / "RACE.dat", "new", OldFile::kFree), WriteResult::Failed(EISDIR));
    chain.Finish();
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "KAIME" / "RACE.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(dir / "KAIME" / "RACE.dat.tmp"));
  }
}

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
  }
}

// A refused (or failed) exchange keeps the old file, leaves no temporary
// and says why, in the system's words.
TEST_F(Exchange, RefusedKeepsTheOldFileAndSaysWhy) {
  struct Case {
    int error;
    const char* reason;
  };
  for (const Case& c : {Case{EPERM, "許可されていない操作です"}, Case{EACCES, "許可がありません"},
                        Case{EIO, "入力/出力エラーです"}}) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    const std::filesystem::path file = dir / "RACE.dat";
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    g_exchangeError = c.error;
    const WriteResult result = ReplaceFileWhole(file, "new");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(result.Note(), "（" + std::string(c.reason) + "）");
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_TRUE(NoTemporaryLeft(dir.path()));
  }
}

// The reason travels with its failure: a refused exchange and then a full
// disk on the same file each say their own; a success says nothing.
TEST_F(Exchange, EachFailureOfAFileGivesItsOwnReason) {
  TempDir dir;
  const std::filesystem::path file = dir / "SETHISWEEKNNEW.dat";
  ASSERT_TRUE(WriteFileBytes(file, "old"));
  g_exchangeError = EACCES;
  EXPECT_EQ(ReplaceFileWhole(file, "new").Note(), "（許可がありません）");
  SetExchangeCallForTesting(nullptr);
  SetWriteErrorForTesting(ENOSPC);
  EXPECT_EQ(ReplaceFileWhole(file, "new").Note(), "（デバイスに空き領域がありません）");
  {
    FileReplacementChain chain;
    EXPECT_EQ(chain.Replace(file, "new").Note(), "（デバイスに空き領域がありません）");
    EXPECT_EQ(chain.result().Note(), "（デバイスに空き領域がありません）");
    SetWriteErrorForTesting(0);
    SetExchangeCallForTesting(FailingExchange);
    EXPECT_EQ(chain.Replace(file, "new").Note(), "（許可がありません）");
    SetExchangeCallForTesting(nullptr);
    EXPECT_TRUE(chain.Replace(file, "new"));
    EXPECT_TRUE(chain.result());
  }
  // A temporary that cannot be made: a file stands in its folder's place.
  EXPECT_EQ(ReplaceFileWhole(file / "x.dat", "n").Note(), "（ディレクトリではありません）");
  EXPECT_EQ(ReadFileBytes(file), "new");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
  EXPECT_EQ(ReplaceFileWhole(file, "newer").Note(), "");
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

// Files replaced in turn by one chain.

int TemporariesIn(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".tmp") ++n;
  return n;
}

ino_t InodeOf(const std::filesystem::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

unsigned ModeOf(const std::filesystem::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// Old files longer and shorter than the new contents, empty and missing: each
// target ends with exactly its new bytes, and at most one temporary is there
// at a time.
TEST(FileReplacementChain, EachTargetGetsExactlyItsNewBytes) {
  struct Case {
    const char* name;
    std::optional<std::string> old;  // none: no file yet
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"first.dat", std::string(300, 'a'), std::string(100, 'A')},
      {"longer.dat", std::string(50, 'b'), std::string(5000, 'B')},
      {"shorter.dat", std::string(9000, 'c'), "C"},
      {"same.dat", std::string(555, 'd'), std::string(555, 'D')},
      {"emptied.dat", std::string(700, 'e'), ""},
      {"was empty.dat", std::string(), std::string(20, 'F')},
      {"new.dat", std::nullopt, std::string(40, 'G')},
      {"after new.dat", std::string(10, 'h'), std::string(30, 'H')},
  };
  TempDir dir;
  for (const Case& c : cases)
    if (c.old) {
      ASSERT_TRUE(WriteFileBytes(dir / c.name, *c.old));
    }
  {
    FileReplacementChain chain;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(chain.Replace(dir / c.name, c.bytes, OldFile::kFree));
      EXPECT_EQ(ReadFileBytes(dir / c.name), c.bytes);
      EXPECT_LE(TemporariesIn(dir.path()), 1);
    }
  }
  for (const Case& c : cases) EXPECT_EQ(ReadFileBytes(dir / c.name), c.bytes) << c.name;
  EXPECT_EQ(TemporariesIn(dir.path()), 0);

  // Finish removes the last old file before the chain ends.
  FileReplacementChain chain;
  EXPECT_TRUE(chain.Replace(dir / "first.dat", "again", OldFile::kFree));
  EXPECT_EQ(TemporariesIn(dir.path()), 1);
  chain.Finish();
  EXPECT_EQ(TemporariesIn(dir.path()), 0);
  EXPECT_EQ(ReadFileBytes(dir / "first.dat"), "again");
}

// A write that fails (a full disk) keeps that target's old file; the files
// before and after it are replaced, over the failed one's temporary too.
TEST(FileReplacementChain, AFailedWriteKeepsTheOldFileAndTheChainGoesOn) {
  TempDir dir;
  const std::vector<std::string> names = {"A.dat", "B.dat", "C.dat", "D.dat"};
  for (const std::string& n : names) ASSERT_TRUE(WriteFileBytes(dir / n, std::string(3000, n[0])));
  {
    FileReplacementChain chain;
    FileSizeLimit disk(1000);
    EXPECT_TRUE(chain.Replace(dir / "A.dat", std::string(100, 'a'), OldFile::kFree));
    EXPECT_FALSE(chain.Replace(dir / "B.dat", std::string(2000, 'b'), OldFile::kFree));
    EXPECT_EQ(TemporariesIn(dir.path()), 1);
    EXPECT_TRUE(chain.Replace(dir / "C.dat", std::string(500, 'c'), OldFile::kFree));
    EXPECT_FALSE(chain.Replace(dir / "D.dat", std::string(1001, 'd'), OldFile::kFree));
  }
  EXPECT_EQ(ReadFileBytes(dir / "A.dat"), std::string(100, 'a'));
  EXPECT_EQ(ReadFileBytes(dir / "B.dat"), std::string(3000, 'B'));
  EXPECT_EQ(ReadFileBytes(dir / "C.dat"), std::string(500, 'c'));
  EXPECT_EQ(ReadFileBytes(dir / "D.dat"), std::string(3000, 'D'));
  EXPECT_EQ(TemporariesIn(dir.path()), 0);
}

// Over old files nothing reads, a chain makes at most one new file whatever
// the order of its targets: the others' new contents go into old files'
// space.
TEST(FileReplacementChain, FreeOldFilesTakeTheNewContentsInAnyOrder) {
  std::vector<std::string> names = {"A.dat", "B.dat", "C.dat", "D.dat"};
  do {
    SCOPED_TRACE(names[0] + names[1] + names[2] + names[3]);
    TempDir dir;
    std::vector<ino_t> before;
    for (const std::string& n : names) {
      ASSERT_TRUE(WriteFileBytes(dir / n, std::string(100 * (n[0] - 'A' + 1), n[0])));
      before.push_back(InodeOf(dir / n));
    }
    {
      FileReplacementChain chain;
      for (const std::string& n : names) EXPECT_TRUE(chain.Replace(dir / n, "new " + n, OldFile::kFree));
    }
    int made = 0;
    for (const std::string& n : names) {
      EXPECT_EQ(ReadFileBytes(dir / n), "new " + n);
      if (std::find(before.begin(), before.end(), InodeOf(dir / n)) == before.end()) ++made;
    }
    EXPECT_LE(made, 1);
    EXPECT_EQ(TemporariesIn(dir.path()), 0);
  } while (std::next_permutation(names.begin(), names.end()));
}

// By default an old file may still be read: a mapping of it keeps its bytes
// while the chain goes on with files whose old ones are free.
TEST(FileReplacementChain, AnOldFileNotSaidToBeFreeIsNeverWrittenOver) {
  TempDir dir;
  const std::string oldRunners(555 * 4, 'r');
  ASSERT_TRUE(WriteFileBytes(dir / "SETHISWEEKN.dat", oldRunners));
  ASSERT_TRUE(WriteFileBytes(dir / "SETHISWEEKNNEW.dat", "old sorted"));
  const MappedFile mapped(dir / "SETHISWEEKN.dat");
  ASSERT_EQ(mapped.view(), oldRunners);
  {
    FileReplacementChain chain;
    EXPECT_TRUE(chain.Replace(dir / "SETHISWEEKN.dat", std::string(555 * 3, 'k')));
    EXPECT_TRUE(chain.Replace(dir / "SETHISWEEKNNEW.dat", std::string(555 * 4, 's'), OldFile::kFree));
    EXPECT_TRUE(chain.Replace(dir / "SETHISWEEKNNEWd.dat", std::string(555 * 4, 'd'), OldFile::kFree));
  }
  EXPECT_EQ(mapped.view(), oldRunners);
  EXPECT_EQ(ReadFileBytes(dir / "SETHISWEEKN.dat"), std::string(555 * 3, 'k'));
  EXPECT_EQ(ReadFileBytes(dir / "SETHISWEEKNNEW.dat"), std::string(555 * 4, 's'));
  EXPECT_EQ(ReadFileBytes(dir / "SETHISWEEKNNEWd.dat"), std::string(555 * 4, 'd'));
  EXPECT_EQ(TemporariesIn(dir.path()), 0);
}

// The chain's promise whatever order its calls come in, out of turn ones
// included (a Put without its Open or twice, a Put for another target than
// the one opened, an Open before the last was put, writes said to have
// failed): every target holds its old contents or new contents written for
// it, whole; none holds another target's bytes nor what was left under its
// temporary name; an old file still read keeps its bytes; at most one
// temporary of the chain is there at any time, none after it.
TEST(FileReplacementChain, KeepsItsPromiseWhateverTheOrderOfTheCalls) {
  const std::vector<std::string> names = {"A.dat", "B.dat", "C.dat", "D.dat"};
  const std::string leftOver = "left by a killed job";
  std::mt19937 rng(20261215);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    // A is read (mapped) while the chain runs; D has no old file; a killed
    // job left a temporary of B.
    std::map<std::string, std::set<std::string>> allowed;
    for (const std::string& n : names) {
      if (n == "D.dat") {
        allowed[n].insert("<missing>");
        continue;
      }
      const std::string old(300 * (n[0] - 'A' + 1), static_cast<char>(std::tolower(n[0])));
      ASSERT_TRUE(WriteFileBytes(dir / n, old));
      allowed[n].insert(old);
    }
    ASSERT_TRUE(WriteFileBytes(TemporaryBeside(dir / "B.dat"), leftOver));
    const MappedFile readA(dir / "A.dat");
    const std::string oldA(readA.view());
    const auto chainTemporaries = [&] {
      int n = 0;
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".tmp" && ReadFileBytes(e.path()) != leftOver) ++n;
      return n;
    };
    const auto check = [&](const std::string& step) {
      for (const std::string& n : names)
        EXPECT_TRUE(allowed[n].count(ReadFileBytes(dir / n).value_or("<missing>"))) << step << ": " << n;
      EXPECT_EQ(readA.view(), oldA) << step;
      EXPECT_LE(chainTemporaries(), 1) << step;
    };
    {
      FileReplacementChain chain;
      int version = 0;
      for (int call = 0; call < 12; ++call) {
        const std::string& n = names[rng() % names.size()];
        const OldFile old = n == "A.dat" || rng() % 3 == 0 ? OldFile::kMayBeRead : OldFile::kFree;
        // New contents of their own for each write, shorter or longer than the old.
        const std::string bytes = n + " v" + std::to_string(++version) + std::string(rng() % 1500, n[0]);
        std::string step;
        switch (rng() % 3) {
          case 0: {
            step = "Open " + n;
            const int fd = chain.Open(dir / n, bytes.size(), old);
            ASSERT_GE(fd, 0) << step;
            ASSERT_EQ(WriteAll(fd, bytes), bytes.size());
            ASSERT_EQ(::close(fd), 0);
            allowed[n].insert(bytes);
            break;
          }
          case 1: {
            const bool written = rng() % 4 != 0;
            step = "Put " + n + (written ? "" : " unwritten");
            (void)chain.Put(dir / n, written ? WriteResult() : WriteResult::Failed(EIO));
            break;
          }
          default:
            step = "Replace " + n;
            EXPECT_TRUE(chain.Replace(dir / n, bytes, old)) << step;
            allowed[n].insert(bytes);
            break;
        }
        check(step);
      }
    }
    check("the end");
    EXPECT_EQ(chainTemporaries(), 0);
  }
}

// Whatever takes the old file's place, or stands under the next temporary's
// name, is never written: a link (to a file or to nothing), another name of
// someone's file. The next target gets a new file of its own and its new
// bytes all the same.
TEST(FileReplacementChain, NeverWritesThroughWhatTakesTheOldFilesPlace) {
  enum class Where { kOldFilesName, kNextTemporary };
  enum class What { kLinkToFile, kLinkToNothing, kSecondName };
  struct Case {
    const char* label;
    Where where;
    What what;
  };
  for (const Case& c : {Case{"link under the old file's name", Where::kOldFilesName, What::kLinkToFile},
                        Case{"dangling link under the old file's name", Where::kOldFilesName, What::kLinkToNothing},
                        Case{"second name under the old file's name", Where::kOldFilesName, What::kSecondName},
                        Case{"link under the next temporary", Where::kNextTemporary, What::kLinkToFile},
                        Case{"dangling link under the next temporary", Where::kNextTemporary, What::kLinkToNothing},
                        Case{"second name under the next temporary", Where::kNextTemporary, What::kSecondName}}) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::filesystem::path first = dir / "first.dat";
    const std::filesystem::path next = dir / "next.dat";
    const std::filesystem::path victim = dir / "victim.txt";
    const std::filesystem::path nowhere = dir / "made through a link.txt";
    ASSERT_TRUE(WriteFileBytes(first, std::string(800, 'f')));
    ASSERT_TRUE(WriteFileBytes(next, "old next"));
    ASSERT_TRUE(WriteFileBytes(victim, "someone else's"));
    {
      FileReplacementChain chain;
      ASSERT_TRUE(chain.Replace(first, "new first", OldFile::kFree));
      const std::filesystem::path at = c.where == Where::kOldFilesName ? TemporaryBeside(first) : TemporaryBeside(next);
      std::filesystem::remove(at);
      switch (c.what) {
        case What::kLinkToFile: std::filesystem::create_symlink(victim, at); break;
        case What::kLinkToNothing: std::filesystem::create_symlink(nowhere, at); break;
        case What::kSecondName: std::filesystem::create_hard_link(victim, at); break;
      }
      EXPECT_TRUE(chain.Replace(next, "new next", OldFile::kFree));
      EXPECT_FALSE(std::filesystem::is_symlink(next));
      EXPECT_NE(InodeOf(next), InodeOf(victim));
    }
    EXPECT_EQ(ReadFileBytes(first), "new first");
    EXPECT_EQ(ReadFileBytes(next), "new next");
    EXPECT_EQ(ReadFileBytes(victim), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(TemporariesIn(dir.path()), 0);
  }
}

// An old file that has another name, or permissions of its own, is not
// written over: the other name keeps the old contents, and the next target
// gets a new file with the mode every new file gets.
TEST(FileReplacementChain, AnOldFileNotLikeANewOneIsNotWrittenOver) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "made.dat", "x"));
  const unsigned newMode = ModeOf(dir / "made.dat");
  ASSERT_NE(newMode, 0600u);
  enum class Old { kSecondName, kOwnMode };
  for (const Old old : {Old::kSecondName, Old::kOwnMode}) {
    SCOPED_TRACE(static_cast<int>(old));
    TempDir d;
    ASSERT_TRUE(WriteFileBytes(d / "A.dat", "old A"));
    ASSERT_TRUE(WriteFileBytes(d / "B.dat", "old B"));
    ASSERT_TRUE(WriteFileBytes(d / "C.dat", "old C"));
    if (old == Old::kSecondName) std::filesystem::create_hard_link(d / "B.dat", d / "backup of B");
    if (old == Old::kOwnMode) {
      ASSERT_EQ(::chmod((d / "B.dat").c_str(), 0600), 0);
    }
    {
      FileReplacementChain chain;
      EXPECT_TRUE(chain.Replace(d / "A.dat", "new A", OldFile::kFree));
      EXPECT_TRUE(chain.Replace(d / "B.dat", "new B", OldFile::kFree));
      EXPECT_TRUE(chain.Replace(d / "C.dat", "new C", OldFile::kFree));
    }
    EXPECT_EQ(ReadFileBytes(d / "A.dat"), "new A");
    EXPECT_EQ(ReadFileBytes(d / "B.dat"), "new B");
    EXPECT_EQ(ReadFileBytes(d / "C.dat"), "new C");
    EXPECT_EQ(ModeOf(d / "C.dat"), newMode);
    if (old == Old::kSecondName) {
      EXPECT_EQ(ReadFileBytes(d / "backup of B"), "old B");
    }
    EXPECT_EQ(TemporariesIn(d.path()), 0);
  }
}

// A folder in a target's place, or where it cannot be made, fails that
// target only; the folder stays as it was.
TEST(FileReplacementChain, AFolderInATargetsPlaceFailsThatTargetOnly) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.dat", "old A"));
  std::filesystem::create_directory(dir / "RACE");
  ASSERT_TRUE(WriteFileBytes(dir / "RACE" / "inside.dat", "kept"));
  ASSERT_TRUE(WriteFileBytes(dir / "C.dat", "old C"));
  std::filesystem::create_directories(dir / "D.dat.tmp" / "inside");
  ASSERT_TRUE(WriteFileBytes(dir / "D.dat", "old D"));
  {
    FileReplacementChain chain;
    EXPECT_TRUE(chain.Replace(dir / "A.dat", "new A", OldFile::kFree));
    EXPECT_FALSE(chain.Replace(dir / "RACE", "n", OldFile::kFree));
    EXPECT_FALSE(chain.Replace(dir / "A.dat" / "x.dat", "n", OldFile::kFree));
    EXPECT_TRUE(chain.Replace(dir / "C.dat", "new C", OldFile::kFree));
    EXPECT_FALSE(chain.Replace(dir / "D.dat", "new D", OldFile::kFree));
  }
  EXPECT_EQ(ReadFileBytes(dir / "A.dat"), "new A");
  EXPECT_EQ(ReadFileBytes(dir / "RACE" / "inside.dat"), "kept");
  EXPECT_EQ(ReadFileBytes(dir / "C.dat"), "new C");
  EXPECT_EQ(ReadFileBytes(dir / "D.dat"), "old D");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "D.dat.tmp" / "inside"));
  EXPECT_EQ(TemporariesIn(dir.path()), 1);  // the folder under D's temporary name
}

// Without an exchange each new file is renamed over the old one; a refused
// one keeps the old file and says why, and the chain goes on.
TEST_F(Exchange, ChainWithoutExchangesRenamesOrSaysWhy) {
  struct Case {
    int error;
    bool put;
    const char* reason;
  };
  for (const Case& c : {Case{EINVAL, true, ""}, Case{ENOTSUP, true, ""}, Case{ENOSYS, true, ""},
                        Case{EPERM, false, "許可されていない操作です"}, Case{EACCES, false, "許可がありません"}}) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    const std::vector<std::string> names = {"A.dat", "B.dat", "C.dat"};
    for (const std::string& n : names) ASSERT_TRUE(WriteFileBytes(dir / n, "old " + n));
    g_exchangeError = c.error;
    g_exchangeCalls = 0;
    {
      FileReplacementChain chain;
      for (const std::string& n : names) {
        const WriteResult put = chain.Replace(dir / n, "new " + n, OldFile::kFree);
        EXPECT_EQ(put.written(), c.put);
        EXPECT_EQ(put.Reason(), c.reason);
        EXPECT_LE(TemporariesIn(dir.path()), 1);
      }
      EXPECT_EQ(g_exchangeCalls, 3);
      for (const std::string& n : names) EXPECT_EQ(ReadFileBytes(dir / n), (c.put ? "new " : "old ") + n);
      SetExchangeCallForTesting(nullptr);
      EXPECT_TRUE(chain.Replace(dir / "B.dat", "newer B", OldFile::kFree));
      SetExchangeCallForTesting(FailingExchange);
    }
    EXPECT_EQ(ReadFileBytes(dir / "B.dat"), "newer B");
    EXPECT_EQ(TemporariesIn(dir.path()), 0);
  }
}

// A folder put in a listed file's place is swapped back, not kept as the
// next temporary; a target new to the listing is named in it.
TEST(FileReplacementChain, AFolderSwappedOutIsPutBack) {
  TempDir dir;
  const std::filesystem::path file = dir / "New.dat";
  ASSERT_TRUE(WriteFileBytes(file, "listed as a file"));
  ASSERT_TRUE(WriteFileBytes(dir / "Next.dat", "old next"));
  const TrustedListings run;
  ASSERT_EQ(KnownInListing(file), KnownEntry::kFile);
  ASSERT_TRUE(std::filesystem::remove(file));
  std::filesystem::create_directory(file);
  ASSERT_TRUE(WriteFileBytes(file / "inside.dat", "kept"));
  {
    FileReplacementChain chain;
    EXPECT_FALSE(chain.Replace(file, "new", OldFile::kFree));
    EXPECT_TRUE(chain.Replace(dir / "Next.dat", "new next", OldFile::kFree));
    EXPECT_TRUE(chain.Replace(dir / "Added.dat", "added", OldFile::kFree));
  }
  EXPECT_EQ(ReadFileBytes(file / "inside.dat"), "kept");
  EXPECT_EQ(ReadFileBytes(dir / "Next.dat"), "new next");
  EXPECT_EQ(KnownInListing(dir / "Added.dat"), KnownEntry::kFile);
  EXPECT_EQ(ReadFileBytes(dir / "Added.dat"), "added");
  EXPECT_EQ(TemporariesIn(dir.path()), 0);
}

}  // namespace
}  // namespace konshu
