/*
 * Tests the writer of per-date index files under SOKUDO. A line is the race id followed, for each
 * horse, by its speed and a two-digit rank. Files are named HR<date>.csv, and only an eight-digit
 * date gives a path. Writes go through a StartedFiles set: the first write for a date in a run
 * replaces the file's content, later writes for that date append, and the real files change only
 * at Commit.
 */
#include "exports/external_index.h"

#include <gtest/gtest.h>

#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

TEST(ExternalIndexLine, IdThenSpeedAndTwoDigitRankPerHorse) {
  // Speeds are written as given and ranks zero-padded; with no horses the line is the bare id.
  EXPECT_EQ(ExternalIndexLine("2026121206010101", {{60913, 1}, {0, 12}, {55001, 3}}),
            "2026121206010101,60913,01,0,12,55001,03");
  EXPECT_EQ(ExternalIndexLine("2026121206010101", {}), "2026121206010101");
}

TEST(ExternalIndexFile, NamedByEightDigitDateOnly) {
  EXPECT_EQ(ExternalIndexFile("/app", "20261212"), std::filesystem::path("/app/SOKUDO/HR20261212.csv"));
  // A seven-digit date, a space or a path-like string yields no path, so a date cannot name a file
  // outside SOKUDO.
  EXPECT_FALSE(ExternalIndexFile("/app", "2026121"));
  EXPECT_FALSE(ExternalIndexFile("/app", "2026 212"));
  EXPECT_FALSE(ExternalIndexFile("/app", "../../x1"));
}

TEST(AddExternalIndexLine, FirstUseStartsTheFileLaterOnesAppend) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "SOKUDO");
  const auto file = dir / "SOKUDO" / "HR20261212.csv";
  // The old content shows that the first use replaces the file rather than appending to it.
  ASSERT_TRUE(WriteLineFile(file, {"old"}, LineWriter::Mode::Truncate));

  StartedFiles started;
  // A race without horses still starts (empties) its date's file.
  EXPECT_TRUE(AddExternalIndexLine(dir.path(), started, "20261212", std::nullopt));
  // `Current(file)` is the run's copy of the file, which is separate from the real file until
  // Commit.
  EXPECT_EQ(ReadFileBytes(started.Current(file)), "");
  EXPECT_EQ(ReadFileBytes(file), "old\r\n");  // until the job is done with it
  EXPECT_TRUE(AddExternalIndexLine(dir.path(), started, "20261212", std::string("a")));
  EXPECT_TRUE(AddExternalIndexLine(dir.path(), started, "20261213", std::string("b")));
  // A date that comes back appends to what the run wrote for it.
  EXPECT_TRUE(AddExternalIndexLine(dir.path(), started, "20261212", std::string("c")));
  // Commit is expected to return an empty result. Afterwards the real files hold what the run
  // wrote, and "old" is gone.
  EXPECT_TRUE(started.Commit().empty());
  EXPECT_EQ(ReadFileBytes(file), "a\r\nc\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "SOKUDO" / "HR20261213.csv"), "b\r\n");
}

TEST(AddExternalIndexLine, FailsWithoutFolderOrDate) {
  testing::TempDir dir;
  StartedFiles started;
  // Fails when SOKUDO does not exist; once it does, a date that is not eight digits still fails.
  EXPECT_FALSE(AddExternalIndexLine(dir.path(), started, "20261212", std::string("a")));
  std::filesystem::create_directories(dir / "SOKUDO");
  EXPECT_FALSE(AddExternalIndexLine(dir.path(), started, "2026-12-", std::string("a")));
}

}  // namespace
}  // namespace konshu
