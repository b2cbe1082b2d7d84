#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "common/fileresult.h"
#include "common/recordfile.h"
#include "support/io_faults.h"
#include "support/open_error.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::OpenCounter;
using testing::OpenError;
using testing::TempDir;

// The counter the tests of "each input is opened once per run" rely on:
// every open of an input counts by its path, one that fails too, while a
// file written is no input opened.
TEST(OpenCounter, CountsEachOpenOfAnInputByItsPath) {
  TempDir dir;
  const std::filesystem::path file = dir / "RA.dat";
  const OpenCounter opens;
  ASSERT_TRUE(WriteFileBytes(file, "RA\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir / "UM.dat", "UM\r\n"));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_TRUE(ReadWholeFile(dir / "SE.dat", bytes).absent());
  {
    const OpenError refused(EACCES, "UM.dat");
    EXPECT_EQ(ReadWholeFile(dir / "UM.dat", bytes), ReadResult::Unreadable(EACCES));
  }
  EXPECT_EQ(opens.Count("RA.dat"), 2);
  EXPECT_EQ(opens.Count(file), 2);
  EXPECT_EQ(opens.Count("SE.dat"), 1);
  EXPECT_EQ(opens.Count("UM.dat"), 1);
  EXPECT_EQ(opens.Opens(), (std::map<std::string, int>{
                               {file.string(), 2}, {(dir / "SE.dat").string(), 1}, {(dir / "UM.dat").string(), 1}}));

  // A counter counts from its start; one that started earlier goes on.
  const OpenCounter later;
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(later.Count("RA.dat"), 1);
  EXPECT_EQ(opens.Count("RA.dat"), 3);
}

}  // namespace
}  // namespace konshu
