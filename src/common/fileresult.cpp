#include "common/fileresult.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace konshu {
namespace {

// The system's reasons for the errors a write can meet, in the words the
// notes use (the system's own messages in Japanese).
struct Reason {
  int error;
  const char* text;
};
constexpr Reason kReasons[] = {
    {EPERM, "許可されていない操作です"},
    {EACCES, "許可がありません"},
    {ENOSPC, "デバイスに空き領域がありません"},
    {EDQUOT, "ディスク使用量制限を超過しました"},
    {EROFS, "読み込み専用ファイルシステムです"},
    {EISDIR, "ディレクトリです"},
    {ENOTDIR, "ディレクトリではありません"},
    {ENOENT, "そのようなファイルやディレクトリはありません"},
    {EIO, "入力/出力エラーです"},
    {EFBIG, "ファイルが大きすぎます"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ELOOP, "シンボリックリンクの階層が多すぎます"},
    {EMFILE, "ファイルを開きすぎです"},
    {ENFILE, "システム中のファイルを開きすぎです"},
    {EBUSY, "デバイスもしくはリソースがビジー状態です"},
    {EXDEV, "無効なクロスデバイスリンクです"},
    {ETXTBSY, "テキストファイルがビジー状態です"},
    {EEXIST, "ファイルが存在します"},
    {ENOTEMPTY, "ディレクトリは空ではありません"},
    {EINVAL, "無効な引数です"},
    {ENOMEM, "メモリを確保できません"},
};

// The descriptor of a file opened for reading, closed on every path.
class Descriptor {
 public:
  explicit Descriptor(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string FailureReason(int error) {
  if (error == 0) return {};
  for (const Reason& r : kReasons)
    if (r.error == error) return r.text;
  return "エラー番号 " + std::to_string(error);
}

std::string FailureNote(int error) { return error == 0 ? std::string() : "（" + FailureReason(error) + "）"; }

ReadResult ReadResult::Unreadable(int error) { return ReadResult(State::kUnreadable, error != 0 ? error : EIO, Cut::kNone); }

ReadResult ReadResult::FromErrno() {
  const int error = errno;
  return error == ENOENT ? Absent() : Unreadable(error);
}

std::string ReadResult::Reason() const {
  switch (state_) {
    case State::kWhole: return {};
    case State::kAbsent: return "ファイルがありません";
    case State::kUnreadable: return error_ == EISDIR ? "フォルダです" : FailureReason(error_);
    case State::kNotWhole:
      switch (cut_) {
        case Cut::kPartialRecord: return "長さがレコードの倍数ではありません";
        case Cut::kRecordEnds: return "レコードの終わりがCR LFではありません";
        case Cut::kLastLineEnd: return "最後の行に行末がありません";
        case Cut::kRecordKind: return "種別の違うレコードがあります";
        case Cut::kRecordOwner: return "持ち主の違うレコードがあります";
        case Cut::kNone: break;
      }
      return "途中で切れています";
  }
  return {};
}

std::string ReadResult::Note() const { return whole() ? std::string() : "（" + Reason() + "）"; }

namespace {

bool Carries(std::string_view record, int pos, std::string_view value) {
  if (value.empty()) return true;
  const size_t at = pos > 0 ? static_cast<size_t>(pos - 1) : 0;
  return record.size() >= at + value.size() && record.substr(at, value.size()) == value;
}

}  // namespace

ReadResult CheckRecordMarks(std::string_view record, const RecordMarks& marks) {
  // Zero bytes are never a record, whatever the marks look for.
  if (!marks.empty() && !record.empty() && record[0] == '\0') return ReadResult::NotWhole(ReadResult::Cut::kRecordKind);
  if (!Carries(record, marks.kindPos, marks.kind)) return ReadResult::NotWhole(ReadResult::Cut::kRecordKind);
  if (!Carries(record, marks.keyPos, marks.key)) return ReadResult::NotWhole(ReadResult::Cut::kRecordOwner);
  return {};
}

ReadResult CheckRecords(std::string_view bytes, size_t recordLength, bool crLf, const RecordMarks& marks) {
  if (recordLength == 0) return {};
  if (bytes.size() % recordLength != 0) return ReadResult::NotWhole(ReadResult::Cut::kPartialRecord);
  const bool ends = crLf && recordLength >= 2;
  if (!ends && marks.empty()) return {};
  for (size_t end = recordLength; end <= bytes.size(); end += recordLength) {
    const std::string_view record = bytes.substr(end - recordLength, recordLength);
    const ReadResult marked = CheckRecordMarks(record, marks);
    // A record of zero bytes lacks its end too: what it is comes first.
    if (!marked && record[0] == '\0') return marked;
    if (ends && !EndsInCrLf(record)) return ReadResult::NotWhole(ReadResult::Cut::kRecordEnds);
    if (!marked) return marked;
  }
  return {};
}

ReadResult CheckLastLineEnd(std::string_view text) {
  if (!text.empty() && text.back() != '\n') return ReadResult::NotWhole(ReadResult::Cut::kLastLineEnd);
  return {};
}

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  const Descriptor file(path);
  if (file.fd() < 0) return ReadResult::FromErrno();
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return ReadResult::FromErrno();
  if (S_ISDIR(st.st_mode)) return ReadResult::Unreadable(EISDIR);
  if (!S_ISREG(st.st_mode)) return ReadResult::Unreadable(EINVAL);
  // One read of the size the file has, then whatever it may have grown by.
  size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  bytes.resize(size + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);
    const ssize_t r = ::read(file.fd(), bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const ReadResult failed = ReadResult::Unreadable(errno);
      bytes.clear();
      return failed;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  return {};
}

ReadResult ReadRecordInput(const std::filesystem::path& path, size_t recordLength, std::string& bytes, bool crLf,
                           const RecordMarks& marks) {
  ReadResult read = ReadWholeFile(path, bytes);
  if (read) read = CheckRecords(bytes, recordLength, crLf, marks);
  if (!read) bytes.clear();
  return read;
}

ReadResult ReadTextInput(const std::filesystem::path& path, std::string& bytes) {
  ReadResult read = ReadWholeFile(path, bytes);
  if (read) read = CheckLastLineEnd(bytes);
  if (!read) bytes.clear();
  return read;
}

}  // namespace konshu
