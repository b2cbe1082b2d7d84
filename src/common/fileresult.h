#pragma once
// What became of reading one input file. An input is read whole or not at
// all: the result tells apart a file read whole, a file that is not there, a
// file that cannot be read (a folder or anything else but a plain file in
// its place, named as what it is, refused, a read error, no descriptor
// left), with the system's reason, and a file that is not whole
// (cut mid-record, records not ended by CR LF, a last line without its line
// end, a NUL byte in a text, a record that is not a record of its kind or of the file's item).
// None of the last three is ever to be taken for an empty or a shorter
// file, so the result must be looked at.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace konshu {

// Why a file could not be read or written, as the system tells it: the reason
// for the error number in a few words (UTF-8); empty for 0.
std::string FailureReason(int error);
// "（<reason>）" for an error number, "" for 0: a note that names a file puts
// it after the name, to say why.
std::string FailureNote(int error);

class [[nodiscard]] ReadResult {
 public:
  enum class State : uint8_t {
    kWhole,       // read whole
    kAbsent,      // no such file
    kUnreadable,  // a folder, refused, a read error, no descriptor: error() says why
    kNotWhole,    // cut: cut() says how
  };
  // How a file that is not whole shows it.
  enum class Cut : uint8_t {
    kNone,
    kPartialRecord,  // its size is not a whole number of records
    kRecordEnds,     // a record does not end in CR LF
    kLastLineEnd,    // its last line lacks the line end every line has
    kRecordKind,     // a record is not of the file's kind (zero bytes are of no kind)
    kRecordOwner,    // a record is another item's than the one the file belongs to
    kNulByte,        // a text holds a NUL byte, which no CP932 line holds
  };
  // What a file that cannot be read as an input is, when that is the reason:
  // no plain file (never read, nor waited on), or a text of another kind
  // than the system's line files.
  enum class Kind : uint8_t {
    kNone,
    kPipe,       // a named pipe
    kSocket,     // a socket
    kDevice,     // a device file
    kUtf16Text,  // a UTF-16 text
    kGzip,       // a gzip-compressed file
  };

  ReadResult() = default;  // read whole
  static ReadResult Absent() { return ReadResult(State::kAbsent, 0, Cut::kNone); }
  // `error` is the system's error number (0 is taken as an input/output error).
  static ReadResult Unreadable(int error);
  // From errno as the failing call left it: ENOENT is absent, anything else
  // unreadable.
  static ReadResult FromErrno();
  static ReadResult NotWhole(Cut cut) { return ReadResult(State::kNotWhole, 0, cut); }
  // Unreadable for being what `kind` says (error() is EINVAL).
  static ReadResult Unreadable(Kind kind) { return ReadResult(State::kUnreadable, EINVAL, Cut::kNone, kind); }

  State state() const { return state_; }
  bool whole() const { return state_ == State::kWhole; }
  bool absent() const { return state_ == State::kAbsent; }
  bool unreadable() const { return state_ == State::kUnreadable; }
  bool notWhole() const { return state_ == State::kNotWhole; }
  explicit operator bool() const { return whole(); }
  // The system's error number of an unreadable file (EISDIR: a folder in its
  // place); ENOENT when absent; 0 otherwise.
  int error() const { return state_ == State::kAbsent ? ENOENT : error_; }
  Cut cut() const { return cut_; }
  Kind kind() const { return kind_; }
  // Whether the file is there and the system could not read it (refused, no
  // descriptor left, a read error), rather than being absent, cut, or
  // something else than a plain file in its place: what it holds is not
  // known.
  bool systemFailed() const { return unreadable() && kind_ == Kind::kNone && error_ != EISDIR; }

  // Why the file was not read whole, in a few words (UTF-8): the system's
  // reason, "フォルダです" for a folder, what a file of another kind is,
  // what a cut file lacks; empty when it was read whole.
  std::string Reason() const;
  // "（<reason>）", or "" when the file was read whole.
  std::string Note() const;

  friend bool operator==(const ReadResult&, const ReadResult&) = default;

 private:
  ReadResult(State state, int error, Cut cut, Kind kind = Kind::kNone)
      : state_(state), error_(error), cut_(cut), kind_(kind) {}
  State state_ = State::kWhole;
  int error_ = 0;
  Cut cut_ = Cut::kNone;
  Kind kind_ = Kind::kNone;
};

// Whether a fixed-length record ends in CR LF, as every whole one does.
inline bool EndsInCrLf(std::string_view record) {
  return record.size() >= 2 && record[record.size() - 2] == '\r' && record.back() == '\n';
}

// What every record of a file carries, for a reader to check each record it
// hands on: its kind (the record-kind bytes of its layout, or the layout's
// own mark) and, in a file that belongs to one item (a horse, a race, a
// day), that item's key. Each mark is its value at its place (the position,
// from 1, of its first byte); a mark with an empty value is not checked.
// Records of text (every field a text field, as the shipped statistics
// are) hold no NUL byte, which no CP932 text holds: one is damage.
struct RecordMarks {
  int kindPos = 1;
  std::string_view kind;
  int keyPos = 1;
  std::string_view key;
  bool text = false;

  bool empty() const { return kind.empty() && key.empty(); }
};
// Whether one record carries its marks: whole, or not whole with
// Cut::kRecordKind or Cut::kRecordOwner. A record too short to hold a mark
// does not carry it, and one that starts with a zero byte is of no kind
// (when there are marks to check at all).
ReadResult CheckRecordMarks(std::string_view record, const RecordMarks& marks);

// Whether `bytes` are whole fixed-length records: a whole number of records
// of `recordLength` bytes, each ending in CR LF when `crLf`, carrying
// `marks` and, for records of text, without a NUL byte. A partial record is
// told first, then the first record that fails.
ReadResult CheckRecords(std::string_view bytes, size_t recordLength, bool crLf = true, const RecordMarks& marks = {});
// Whether a text's last line has its line end (an empty text has none to
// lack).
ReadResult CheckLastLineEnd(std::string_view text);
// Whether a text that begins with `head` (its first bytes, as many as there
// are up to kTextHeadBytes) is of another kind than the system's line files:
// UTF-16 (a byte order mark, or NUL bytes between the characters) or
// gzip-compressed. Unreadable, named as what it is, or whole.
inline constexpr size_t kTextHeadBytes = 16;
ReadResult CheckTextKind(std::string_view head);
// Whether a text holds no NUL byte, as no line of CP932 text does.
ReadResult CheckNoNulByte(std::string_view text);
// Whether a whole text is a line file of the system's: of its kind, as
// CheckTextKind tells, without a NUL byte, and with its last line ended.
ReadResult CheckText(std::string_view text);

// What became of writing one file: written, or failed with the system's
// error number of the step that failed, which travels with the failure to
// the note naming the file. Like a read's result it must be looked at.
class [[nodiscard]] WriteResult {
 public:
  WriteResult() = default;  // written
  // `error` is the system's error number (0 is taken as an input/output error).
  static WriteResult Failed(int error) { return WriteResult(error != 0 ? error : EIO); }
  // From errno as the failing call left it.
  static WriteResult FromErrno() { return Failed(errno); }

  bool written() const { return error_ == 0; }
  explicit operator bool() const { return written(); }
  // The system's error number of the step that failed; 0 when written.
  int error() const { return error_; }
  // Why the file was not written, in a few words (UTF-8); empty when written.
  std::string Reason() const { return FailureReason(error_); }
  // "（<reason>）" after a failure, else "".
  std::string Note() const { return FailureNote(error_); }

  friend bool operator==(const WriteResult&, const WriteResult&) = default;

 private:
  explicit WriteResult(int error) : error_(error) {}
  int error_ = 0;
};

// A file opened as every input is: one non-blocking open, so nothing is
// ever waited on, and one fstat. Anything but a plain file (a folder, a
// pipe, a socket, a device) is closed unread and named as what it is (a
// folder is unreadable with EISDIR). The descriptor is closed with the
// object.
class InputFile {
 public:
  // For reading; `flags` O_RDWR opens it for rewriting in place, and with
  // O_CREAT a missing file is created.
  explicit InputFile(const std::filesystem::path& path, int flags = 0);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }
  // Whole when the file is open; otherwise absent or unreadable, with why.
  ReadResult result() const { return result_; }
  // The size the file had when it was opened.
  size_t Size() const { return size_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release();

 private:
  int fd_ = -1;
  ReadResult result_;
  size_t size_ = 0;
};

// Reads the whole of `path` into `bytes` (which it replaces; empty unless
// read whole). Anything but a plain file is unreadable, as InputFile tells.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
// The same, then checked as CheckRecords checks.
ReadResult ReadRecordInput(const std::filesystem::path& path, size_t recordLength, std::string& bytes,
                           bool crLf = true, const RecordMarks& marks = {});
// The same for a line file: read whole and checked as CheckTextKind and
// CheckLastLineEnd check; `bytes` keeps the text.
ReadResult ReadTextInput(const std::filesystem::path& path, std::string& bytes);

}  // namespace konshu
