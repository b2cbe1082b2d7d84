#include "prediction/started_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "support/descriptor_limit.h"
#include "support/file_size_limit.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

// The files a commit kept as they were, each with its error.
using Files = std::vector<std::pair<std::filesystem::path, int>>;
Files Kept(const std::vector<StartedFiles::NotWritten>& kept) {
  Files files;
  for (const StartedFiles::NotWritten& k : kept) files.emplace_back(k.file, k.result.error());
  return files;
}

using testing::TempDir;

std::string Read(const std::filesystem::path& file) { return ReadFileBytes(file).value_or("<missing>"); }

bool NoTemporaryLeft(const std::filesystem::path& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".tmp") return false;
  return true;
}

// More files than stay open at once, appended to in turns: each one's
// contents so far can be read at any time, also after it was closed to make
// room and opened again, and after a write by its temporary's name.
TEST(StartedFiles, FilesGatheredInTurnsHoldEveryPieceInOrder) {
  TempDir dir;
  const int count = StartedFiles::kMaxOpen + 5;
  auto file = [&](int i) { return dir / ("day" + std::to_string(i) + ".txt"); };
  for (int i = 0; i < count; ++i) ASSERT_TRUE(WriteFileBytes(file(i), "old"));

  StartedFiles started;
  for (int i = 0; i < count; ++i) {
    const std::optional<bool> isNew = started.Open(file(i));
    ASSERT_TRUE(isNew);
    EXPECT_TRUE(*isNew);
  }
  EXPECT_EQ(started.Open(file(0)), std::optional<bool>(false));
  for (int round = 1; round <= 3; ++round)
    for (int i = 0; i < count; ++i) ASSERT_TRUE(started.Append(file(i), "r" + std::to_string(round) + ";"));
  EXPECT_EQ(Read(started.Current(file(0))), "r1;r2;r3;");
  EXPECT_EQ(Read(started.Current(file(count - 1))), "r1;r2;r3;");

  // Written to by the temporary's name in between, then appended to again.
  ASSERT_TRUE(WriteLineFile(started.Start(file(1)).path, {"by name"}, LineWriter::Mode::Append));
  ASSERT_TRUE(started.Append(file(1), "end"));
  EXPECT_EQ(Read(started.Current(file(1))), "r1;r2;r3;by name\r\nend");

  // Named only: an empty file once committed.
  const auto named = dir / "KAIME.dat";
  EXPECT_TRUE(started.Name(named));
  EXPECT_FALSE(started.Name(named));

  EXPECT_TRUE(started.Commit().empty());
  EXPECT_EQ(Read(file(0)), "r1;r2;r3;");
  EXPECT_EQ(Read(file(count - 1)), "r1;r2;r3;");
  EXPECT_EQ(Read(file(1)), "r1;r2;r3;by name\r\nend");
  EXPECT_EQ(Read(named), "");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

// A link put under a temporary's name while the job goes on (a stale one
// before it, or one put in place of a temporary closed to make room) is
// never written through: the link is replaced when the temporary is made,
// and a temporary opened again through a link fails, keeping the old file.
TEST(StartedFiles, NeverWriteThroughALinkUnderATemporaryName) {
  TempDir dir;
  const auto victim = dir / "victim.txt";
  ASSERT_TRUE(WriteFileBytes(victim, "someone else's"));
  const auto stale = dir / "stale.txt";
  std::filesystem::create_symlink(victim, TemporaryBeside(stale));
  const int count = StartedFiles::kMaxOpen + 1;
  auto file = [&](int i) { return dir / ("day" + std::to_string(i) + ".txt"); };
  for (int i = 0; i < count; ++i) ASSERT_TRUE(WriteFileBytes(file(i), "old"));

  StartedFiles started;
  ASSERT_TRUE(started.Append(stale, "new"));
  for (int i = 0; i < count; ++i) ASSERT_TRUE(started.Append(file(i), "a;"));  // file 0 is closed to make room
  ASSERT_TRUE(std::filesystem::remove(TemporaryBeside(file(0))));
  std::filesystem::create_symlink(victim, TemporaryBeside(file(0)));
  EXPECT_FALSE(started.Append(file(0), "b;"));
  EXPECT_EQ(Kept(started.Commit()), (Files{{file(0), ELOOP}}));
  EXPECT_EQ(Read(victim), "someone else's");
  EXPECT_EQ(Read(stale), "new");
  EXPECT_EQ(Read(file(0)), "old");
  EXPECT_EQ(Read(file(1)), "a;");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

// With few descriptors left to the process, fewer temporaries stay open:
// every file gathered in turns is whole, and a file written whole in
// between still finds a descriptor.
TEST(StartedFiles, FewDescriptorsLeaveRoomForTheJobsOtherFiles) {
  TempDir dir;
  const int count = 20;
  auto file = [&](int i) { return dir / ("day" + std::to_string(i) + ".txt"); };
  StartedFiles started;
  {
    testing::DescriptorLimit descriptors(6);
    for (int round = 1; round <= 3; ++round) {
      for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(started.Append(file(i), "r" + std::to_string(round) + ";")) << i;
        ASSERT_TRUE(ReplaceFileWhole(dir / "whole.txt", std::to_string(i))) << i;
      }
    }
    EXPECT_TRUE(started.Commit().empty());
  }
  for (int i = 0; i < count; ++i) EXPECT_EQ(Read(file(i)), "r1;r2;r3;") << i;
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

TEST(StartedFiles, RewriteAndFailedWrites) {
  TempDir dir;
  const auto table = dir / "kaiteki.txt";
  const auto sheet = dir / "lup.txt";
  ASSERT_TRUE(WriteFileBytes(sheet, "old sheet"));
  StartedFiles started;
  ASSERT_TRUE(started.Rewrite(table, "first, long"));
  ASSERT_TRUE(started.Rewrite(table, "second"));
  EXPECT_EQ(Read(started.Current(table)), "second");
  ASSERT_TRUE(started.Rewrite(table, "third, longest"));
  EXPECT_EQ(Read(started.Current(table)), "third, longest");

  ASSERT_TRUE(started.Append(sheet, "0123"));
  {
    testing::FileSizeLimit disk(8);
    EXPECT_FALSE(started.Append(sheet, "456789"));
  }
  // A later write that succeeds does not bring the file back.
  EXPECT_TRUE(started.Append(sheet, "x"));
  // A temporary that cannot be made.
  EXPECT_FALSE(started.Open(dir / "missing folder" / "a.txt"));
  EXPECT_FALSE(started.Append(dir / "missing folder" / "b.txt", "b"));

  // Each kept file with the error of the step that first failed it.
  EXPECT_EQ(Kept(started.Commit()), (Files{{sheet, EFBIG},
                                           {dir / "missing folder" / "a.txt", ENOENT},
                                           {dir / "missing folder" / "b.txt", ENOENT}}));
  EXPECT_EQ(Read(table), "third, longest");
  EXPECT_EQ(Read(sheet), "old sheet");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

// Files started but never committed are dropped, their temporaries closed
// and removed: the old files stay.
TEST(StartedFiles, DroppedWhenNotCommitted) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "a.txt", "old"));
  {
    StartedFiles started;
    ASSERT_TRUE(started.Append(dir / "a.txt", "new"));
    StartedFiles moved = std::move(started);
    ASSERT_TRUE(moved.Append(dir / "a.txt", "er"));
    EXPECT_EQ(Read(moved.Current(dir / "a.txt")), "newer");
  }
  EXPECT_EQ(Read(dir / "a.txt"), "old");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
}

}  // namespace
}  // namespace konshu
