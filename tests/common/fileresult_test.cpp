#include "common/fileresult.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/recordfile.h"
#include "common/stats.h"
#include "common/textlines.h"
#include "support/open_error.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using konshu::testing::OpenError;
using konshu::testing::TempDir;
using State = ReadResult::State;
using Cut = ReadResult::Cut;

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct InputCase {
  const char* name;
  // What is put under the file's name: "absent", "folder", "fifo" (with no
  // writer: a read that waited on it would never end), "socket", "device",
  // or bytes.
  std::string what;
  State state;
  Cut cut;
  const char* note;
  // The error its open fails with, as the system would fail it; 0 for none.
  int openError = 0;
};

// A socket bound to `path`, closed with the object (its name stays).
class BoundSocket {
 public:
  explicit BoundSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    EXPECT_LT(name.size(), sizeof address.sun_path);
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~BoundSocket() { ::close(fd_); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

 private:
  int fd_;
};

// Puts what the case says under `path`; `socket` keeps a socket bound.
void Make(const std::filesystem::path& path, const InputCase& c, std::optional<BoundSocket>& socket) {
  const std::string& what = c.what;
  if (what == "absent") return;
  if (what == "folder") {
    std::filesystem::create_directory(path);
  } else if (what == "fifo") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else if (what == "socket") {
    socket.emplace(path);
  } else if (what == "device") {
    std::filesystem::create_symlink("/dev/null", path);
  } else {
    WriteBytes(path, what);
  }
}

// Puts the case's file at `path` and reads it whole as records of `length`
// bytes carrying `marks`, checking what the read tells; its result.
// `socket` keeps a socket bound.
ReadResult ReadCase(const InputCase& c, const std::filesystem::path& path, size_t length,
                    std::optional<BoundSocket>& socket, const RecordMarks& marks = {}) {
  Make(path, c, socket);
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
      {"pipe", "fifo", State::kUnreadable, Cut::kNone, "（名前付きパイプです）"},
      {"socket", "socket", State::kUnreadable, Cut::kNone, "（ソケットです）"},
      {"device", "device", State::kUnreadable, Cut::kNone, "（デバイスファイルです）"},
      {"refused", "ab\r\ncd\r\n", State::kUnreadable, Cut::kNone, "（許可がありません）", EACCES},
      {"no descriptor left in the process", "ab\r\ncd\r\n", State::kUnreadable, Cut::kNone, "（ファイルを開きすぎです）",
       EMFILE},
      {"no descriptor left in the system", "ab\r\ncd\r\n", State::kUnreadable, Cut::kNone,
       "（システム中のファイルを開きすぎです）", ENFILE},
      {"cut mid-record", "ab\r\ncd", State::kNotWhole, Cut::kPartialRecord, "（長さがレコードの倍数ではありません）"},
      {"LF alone, padded to whole records", "abc\nde\n\n", State::kNotWhole, Cut::kRecordEnds,
       "（レコードの終わりがCR LFではありません）"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = dir.path() / "RA.dat";
    std::optional<BoundSocket> socket;
    // Only the file of the case fails to open.
    const OpenError planted(c.openError, "RA.dat");
    const ReadResult read = ReadCase(c, path, 4, socket);
    if (c.state == State::kAbsent || c.state == State::kUnreadable) {
      // Mapped, or opened for records one at a time, the file is what the
      // whole read found, never taken for a missing or an empty one.
      EXPECT_EQ(MappedFile(path).result(), read);
      EXPECT_EQ(RecordFile(path, 4, RecordFile::Mode::ReadOnly).opened(), read);
      EXPECT_EQ(RecordFile(path, 4, RecordFile::Mode::ReadWriteExisting).opened(), read);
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
    std::optional<BoundSocket> socket;
    const ReadResult read = ReadCase(c, path, 6, socket, marks);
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
      {"pipe", "fifo", State::kUnreadable, Cut::kNone, "（名前付きパイプです）"},
      {"refused", "a,b\r\n", State::kUnreadable, Cut::kNone, "（許可がありません）", EACCES},
      {"no descriptor left in the system", "a,b\r\n", State::kUnreadable, Cut::kNone,
       "（システム中のファイルを開きすぎです）", ENFILE},
      {"cut mid-line", "a,b\r\nc,", State::kNotWhole, Cut::kLastLineEnd, "（最後の行に行末がありません）"},
      // Texts of another kind, named as what they are rather than as cut:
      // UTF-16 with its mark either way round, UTF-16 without a mark
      // (NUL bytes between the characters), gzip.
      {"UTF-16, little end first", std::string("\xFF\xFE" "a\0,\0b\0\r\0\n\0", 12), State::kUnreadable, Cut::kNone,
       "（UTF-16のテキストです）"},
      {"UTF-16, big end first", std::string("\xFE\xFF" "\0a\0,\0b\0\r\0\n", 12), State::kUnreadable, Cut::kNone,
       "（UTF-16のテキストです）"},
      {"UTF-16 without its mark", std::string("a\0,\0b\0", 6), State::kUnreadable, Cut::kNone,
       "（UTF-16のテキストです）"},
      {"gzip", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10), State::kUnreadable, Cut::kNone,
       "（gzipで圧縮されたファイルです）"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = dir.path() / "O2.dat";
    std::optional<BoundSocket> socket;
    Make(path, c, socket);
    const OpenError planted(c.openError, "O2.dat");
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
