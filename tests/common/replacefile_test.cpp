#include "common/replacefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/notes.h"
#include "common/recordfile.h"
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
    EXPECT_FALSE(std::filesystem::exists(r.temporary()));
    RecordFile f(r.temporary(), 2);
    ASSERT_TRUE(f.Write(1, "ab"));
  }  // neither committed nor kept: dropped
  EXPECT_EQ(ReadFileBytes(file), "old");
  EXPECT_TRUE(NoTemporaryLeft(dir.path()));
  {
    FileReplacement r(file);
    {
      RecordFile f(r.temporary(), 2);
      ASSERT_TRUE(f.Write(1, "ab"));
      ASSERT_TRUE(f.Write(2, "cd"));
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

TEST(Notes, NameTheFirstFewAndSayThereAreMore) {
  EXPECT_EQ(FirstFewItems({}), "");
  EXPECT_EQ(FirstFewItems({"a", "b"}), " a b");
  EXPECT_EQ(FirstFewItems({"a", "b", "c", "d", "e"}), " a b c d e");
  EXPECT_EQ(FirstFewItems({"a", "b", "c", "d", "e", "f", "g"}), " a b c d e ほか");
  EXPECT_EQ(FirstFewQuoted({"x", "y"}, 1), " \"x\" ほか");
}

}  // namespace
}  // namespace konshu
