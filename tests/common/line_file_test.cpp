#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/file_size_limit.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

TEST(WriteLineFile, MakesAnewOrAppends) {
  testing::TempDir dir;
  const auto file = dir / "lines.txt";
  EXPECT_TRUE(WriteLineFile(file, {"a", "b"}, LineWriter::Mode::Append));  // created when missing
  EXPECT_TRUE(WriteLineFile(file, {"c"}, LineWriter::Mode::Append));
  EXPECT_EQ(ReadFileBytes(file), "a\r\nb\r\nc\r\n");
  EXPECT_TRUE(WriteLineFile(file, {"d"}, LineWriter::Mode::Truncate));
  EXPECT_EQ(ReadFileBytes(file), "d\r\n");
  EXPECT_TRUE(WriteLineFile(file, {}, LineWriter::Mode::Truncate));
  EXPECT_EQ(ReadFileBytes(file), "");
  EXPECT_FALSE(WriteLineFile(dir / "missing" / "x.txt", {"e"}, LineWriter::Mode::Truncate));
}

TEST(LineWriter, StartsAnExistingFileAnewButNeverAFolder) {
  testing::TempDir dir;
  const auto file = dir / "day.txt";
  ASSERT_TRUE(WriteLineFile(file, {"old", "lines"}, LineWriter::Mode::Truncate));
  {
    LineWriter out(file, LineWriter::Mode::Truncate);
    ASSERT_TRUE(out.IsOpen());
    out.WriteLine("new");
  }
  EXPECT_EQ(ReadFileBytes(file), "new\r\n");
  // An empty folder of the file's name stays a folder and the write fails.
  std::filesystem::create_directory(dir / "folder.txt");
  EXPECT_FALSE(WriteLineFile(dir / "folder.txt", {"x"}, LineWriter::Mode::Truncate));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.txt"));
}

// A folder in the place of a file cannot be read: no lines, no throw.
TEST(ReadLines, ReadsCrLfAndLfButNoFolder) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "mixed.txt", "a\r\nb\nc"));
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadLines(dir / "mixed.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(ReadLines(dir / "missing.txt", lines).absent());
  EXPECT_TRUE(lines.empty());
  std::filesystem::create_directories(dir / "folder.txt" / "x");
  EXPECT_EQ(ReadLines(dir / "folder.txt", lines), ReadResult::Unreadable(EISDIR));
  EXPECT_TRUE(lines.empty());
}

// A disk that fills up while a small file waits in the stream's buffer: the
// failure shows only when the file is flushed and closed, and the writer must
// report it there.
TEST(Writers, ReportAFullDiskThatShowsOnlyAtTheFlush) {
  struct Case {
    const char* writer;
    std::function<WriteResult(const std::filesystem::path&)> write;
  };
  const std::string text(300, 'x');  // well under the stream's buffer
  const Case cases[] = {
      {"WriteLineFile, started anew",
       [&](const std::filesystem::path& f) { return WriteLineFile(f, {text}, LineWriter::Mode::Truncate); }},
      {"WriteLineFile, appending",
       [&](const std::filesystem::path& f) { return WriteLineFile(f, {text}, LineWriter::Mode::Append); }},
      {"LineWriter::Close",
       [&](const std::filesystem::path& f) {
         LineWriter out(f, LineWriter::Mode::Append);
         out.WriteLine(text);
         return out.Ok() ? out.Close() : out.result();
       }},
      {"WriteFileBytes", [&](const std::filesystem::path& f) { return WriteFileBytes(f, text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    testing::TempDir dir;
    const auto file = dir / "day.txt";
    ASSERT_TRUE(WriteFileBytes(file, "old\r\n"));
    {
      testing::FileSizeLimit disk(100);
      EXPECT_EQ(c.write(file), WriteResult::Failed(EFBIG));
    }
    EXPECT_TRUE(c.write(file));  // room again
  }
}

}  // namespace
}  // namespace konshu
