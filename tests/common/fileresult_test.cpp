#include "common/fileresult.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/recordfile.h"
#include "common/stats.h"
#include "common/textlines.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using konshu::testing::TempDir;
using State = ReadResult::State;
using Cut = ReadResult::Cut;

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct InputCase {
  const char* name;
  // What is put under the file's name: "absent", "folder", "fifo", or bytes.
  std::string what;
  State state;
  Cut cut;
  const char* note;
};

void Make(const std::filesystem::path& path, const std::string& what) {
  if (what == "absent") return;
  if (what == "folder") {
    std::filesystem::create_directory(path);
  } else if (what == "fifo") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else {
    WriteBytes(path, what);
  }
}

// Puts the case's file at `path` and reads it whole as records of `length`
// bytes carrying `marks`, checking what the read tells; its result.
ReadResult ReadCase(const InputCase& c, const std::filesystem::path& path, size_t length, const RecordMarks& marks = {}) {
  Make(path, c.what);
  std::string bytes = "left over";
  const ReadResult read = ReadRecordInput(path, length, bytes, true, marks);
  EXPECT_EQ(read.state(), c.state);
  EXPECT_EQ(read.cut(), c.cut);
  EXPECT_EQ(read.Note(), c.note);
  EXPECT_EQ(bytes, read ? c.what : std::string());
  return read;
}

// Records of four bytes, each ending in CR LF.
TEST(ReadRecordInput, TellsWholeFromAbsentUnreadableAndCut) {
  const InputCase cases[] = {
      {"whole", "ab\r\ncd\r\n", State::kWhole, Cut::kNone, ""},
      {"empty", "", State::kWhole, Cut::kNone, ""},
      {"absent", "absent", State::kAbsent, Cut::kNone, "（ファイルがありません）"},
      {"folder", "folder", State::kUnreadable, Cut::kNone, "（フォルダです）"},
      {"pipe", "fifo", State::kUnreadable, Cut::kNone, "（無効な引数です）"},
      {"cut mid-record", "ab\r\ncd", State::kNotWhole, Cut::kPartialRecord, "（長さがレコードの倍数ではありません）"},
      {"LF alone, padded to whole records", "abc\nde\n\n", State::kNotWhole, Cut::kRecordEnds,
       "（レコードの終わりがCR LFではありません）"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = dir.path() / "RA.dat";
    const ReadResult read = ReadCase(c, path, 4);
    const MappedFile map(path);
    if (c.state == State::kAbsent || c.state == State::kUnreadable) {
      EXPECT_EQ(map.result(), read);
    }
    // The check that reads through a buffer without keeping the file, and
    // the statistics reader, tell the file apart as the whole read does.
    EXPECT_EQ(CheckRecordInput(path, 4), read);
    std::vector<std::string> records;
    EXPECT_EQ(ReadStatsInput(path, 4, records), read);
  }
}

// Records of six bytes, kind "RA" and the item "01" in each: a record of
// another kind, of zero bytes or of another item is damaged wherever it
// stands, and the readers that hand records on tell it alike.
TEST(ReadRecordInput, TellsARecordOfAnotherKindOrItemFromAWholeOne) {
  const RecordMarks marks{.kindPos = 1, .kind = "RA", .keyPos = 3, .key = "01"};
  const std::string zeros(6, '\0');
  const InputCase cases[] = {
      {"whole", "RA01\r\nRA01\r\n", State::kWhole, Cut::kNone, ""},
      {"empty", "", State::kWhole, Cut::kNone, ""},
      {"zero bytes", zeros + zeros, State::kNotWhole, Cut::kRecordKind, "（種別の違うレコードがあります）"},
      {"zero bytes after a whole record", "RA01\r\n" + zeros, State::kNotWhole, Cut::kRecordKind,
       "（種別の違うレコードがあります）"},
      {"another kind", "RA01\r\nSE01\r\n", State::kNotWhole, Cut::kRecordKind, "（種別の違うレコードがあります）"},
      {"another item's", "RA02\r\nRA02\r\n", State::kNotWhole, Cut::kRecordOwner,
       "（持ち主の違うレコードがあります）"},
      // What the file lacks as a whole is told before its records.
      {"cut and of zero bytes", zeros + "RA", State::kNotWhole, Cut::kPartialRecord,
       "（長さがレコードの倍数ではありません）"},
      {"the first failing record tells", "RA01\nXRA02\r\n", State::kNotWhole, Cut::kRecordEnds,
       "（レコードの終わりがCR LFではありません）"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = dir.path() / "RA.dat";
    const ReadResult read = ReadCase(c, path, 6, marks);
    EXPECT_EQ(CheckRecords(c.what, 6, true, marks), read);
    // The reader that hands each record on hands them all and tells the same.
    std::string handed;
    EXPECT_EQ(ForEachWholeRecordOf(path, 6, [&](std::string_view r) { handed += r; }, nullptr, marks), read);
    EXPECT_EQ(handed, c.what.substr(0, c.what.size() - c.what.size() % 6));
    // Without marks a file of whole records in form is whole.
    if (c.what.find('\0') == std::string::npos && (c.cut == Cut::kRecordKind || c.cut == Cut::kRecordOwner)) {
      EXPECT_TRUE(CheckRecords(c.what, 6));
    }
  }
}

// The check that reads only a text's end tells it apart as the whole read does.
TEST(CheckTextInput, TellsWholeFromAbsentUnreadableAndCutAsTheWholeReadDoes) {
  const InputCase cases[] = {
      {"whole", "a,b\r\nc,d\r\n", State::kWhole, Cut::kNone, ""},
      {"LF ends", "a,b\nc,d\n", State::kWhole, Cut::kNone, ""},
      {"empty", "", State::kWhole, Cut::kNone, ""},
      {"absent", "absent", State::kAbsent, Cut::kNone, "（ファイルがありません）"},
      {"folder", "folder", State::kUnreadable, Cut::kNone, "（フォルダです）"},
      {"pipe", "fifo", State::kUnreadable, Cut::kNone, "（無効な引数です）"},
      {"cut mid-line", "a,b\r\nc,", State::kNotWhole, Cut::kLastLineEnd, "（最後の行に行末がありません）"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = dir.path() / "O2.dat";
    Make(path, c.what);
    std::string text;
    const ReadResult read = ReadTextInput(path, text);
    EXPECT_EQ(read.state(), c.state);
    EXPECT_EQ(read.cut(), c.cut);
    EXPECT_EQ(read.Note(), c.note);
    EXPECT_EQ(CheckTextInput(path), read);
  }
}

TEST(ReadLineInput, ALastLineWithoutItsEndIsNotWhole) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "lines.txt";
  std::vector<std::string> lines{"stale"};
  WriteBytes(path, "a,b\r\nc,d\n");
  EXPECT_TRUE(ReadLineInput(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a,b", "c,d"}));
  WriteBytes(path, "a,b\r\nc,");
  const ReadResult cut = ReadLineInput(path, lines);
  EXPECT_EQ(cut.cut(), Cut::kLastLineEnd);
  EXPECT_TRUE(lines.empty());
  std::filesystem::remove(path);
  EXPECT_TRUE(ReadLineInput(path, lines).absent());
}

}  // namespace
}  // namespace konshu
