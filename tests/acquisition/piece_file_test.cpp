/*
 * Tests that PieceFile writes appended bytes to disk in order, including padded and cut records
 * and writes larger than one piece. They also check that Close reports failure when the disk fills
 * or the file cannot be created, and that written() then gives the bytes that reached the disk.
 */
#include "acquisition/piece_file.h"

#include <gtest/gtest.h>

#include <string>

#include "common/recordfile.h"
#include "support/file_size_limit.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::TempDir;

// Small appends across piece boundaries, padded and cut records and a piece
// larger than a piece of its own all land in order.
TEST(PieceFile, WhatIsAppendedLandsInOrder) {
  TempDir dir;
  const std::string small(1000, 'a');
  const std::string large(PieceFile::kPieceSize + 7, 'b');
  std::string expected;
  {
    PieceFile f(dir / "f");
    for (int i = 0; i < 1100; ++i) {  // about 1.05 pieces
      f.Append(small);
      expected += small;
    }
    f.AppendPadded("xy", 5);
    f.AppendPadded("123456", 4);
    // "xy" padded to width 5 gives "xy   ", and "123456" cut to width 4 gives "1234".
    expected += "xy   1234";
    f.Append(large);
    expected += large;
    f.Append("z");
    expected += "z";
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(f.written(), expected.size());
  }
  EXPECT_EQ(ReadFileBytes(dir / "f").value_or(""), expected);
}

TEST(PieceFile, FullDiskFailsTheCloseAndTellsWhatWasWritten) {
  TempDir dir;
  // One and a half pieces, so the second piece is only half written and written() must stop
  // exactly here.
  const uint64_t limit = PieceFile::kPieceSize + PieceFile::kPieceSize / 2;
  PieceFile f(dir / "f");
  {
    testing::FileSizeLimit disk(limit);
    f.Append(std::string(PieceFile::kPieceSize, 'a'));
    f.Append(std::string(PieceFile::kPieceSize, 'b'));
    f.Append("more");
    EXPECT_FALSE(f.Close());
  }
  EXPECT_EQ(f.written(), limit);
  // Closing again still reports the earlier failure.
  EXPECT_FALSE(f.Close());
}

TEST(PieceFile, FileThatCannotBeMadeFails) {
  TempDir dir;
  PieceFile f(dir / "missing folder" / "f");
  f.Append("x");
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(f.written(), 0u);
}

}  // namespace
}  // namespace konshu
