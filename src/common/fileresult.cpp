#include "common/fileresult.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

// What a file that is no plain file is, as the reason it is not read.
ReadResult NotPlain(mode_t mode) {
  if (S_ISDIR(mode)) return ReadResult::Unreadable(EISDIR);
  if (S_ISFIFO(mode)) return ReadResult::Unreadable(ReadResult::Kind::kPipe);
  if (S_ISSOCK(mode)) return ReadResult::Unreadable(ReadResult::Kind::kSocket);
  if (S_ISCHR(mode) || S_ISBLK(mode)) return ReadResult::Unreadable(ReadResult::Kind::kDevice);
  return ReadResult::Unreadable(EINVAL);
}

}  // namespace

std::string FailureReason(int error) {
  if (error == 0) return {};
  for (const Reason& r : kReasons)
    if (r.error == error) return r.text;
  return "エラー番号 " + std::to_string(error);
}

std::string FailureNote(int error) { return error == 0 ? std::string() : "（" + FailureReason(error) + "）"; }

InputFile::InputFile(const std::filesystem::path& path, int flags) {
  // Opened whatever stands under the name, without waiting: a pipe or a
  // device opened non-blocking returns at once (and a terminal does not
  // become the process's own). One fstat then tells a plain file from the
  // rest, which is closed unread.
  fd_ = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  struct stat st {};
  if (fd_ < 0) {
    // Only a failed open looks at the name again: what stands for no plain
    // file is named as what it is, even where it cannot be opened at all
    // (a socket) or not as asked (a folder for writing), and a file that is
    // not there is absent, even without a descriptor to open it with.
    const int error = errno;
    if (error != ENOENT && ::stat(path.c_str(), &st) == 0) {
      result_ = S_ISREG(st.st_mode) ? ReadResult::Unreadable(error) : NotPlain(st.st_mode);
    } else {
      if (errno == ENOENT && (flags & O_CREAT) != 0) errno = error;  // it would have been made
      result_ = ReadResult::FromErrno();
    }
    return;
  }
  if (::fstat(fd_, &st) != 0) {
    result_ = ReadResult::FromErrno();
  } else if (!S_ISREG(st.st_mode)) {
    result_ = NotPlain(st.st_mode);
  } else {
    size_ = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    return;
  }
  ::close(fd_);
  fd_ = -1;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

ReadResult ReadResult::Unreadable(int error) { return ReadResult(State::kUnreadable, error != 0 ? error : EIO, Cut::kNone); }

ReadResult ReadResult::FromErrno() {
  const int error = errno;
  return error == ENOENT ? Absent() : Unreadable(error);
}

std::string ReadResult::Reason() const {
  switch (state_) {
    case State::kWhole: return {};
    case State::kAbsent: return "ファイルがありません";
    case State::kUnreadable:
      switch (kind_) {
        case Kind::kPipe: return "名前付きパイプです";
        case Kind::kSocket: return "ソケットです";
        case Kind::kDevice: return "デバイスファイルです";
        case Kind::kUtf16Text: return "UTF-16のテキストです";
        case Kind::kGzip: return "gzipで圧縮されたファイルです";
        case Kind::kNone: break;
      }
      return error_ == EISDIR ? "フォルダです" : FailureReason(error_);
    case State::kNotWhole:
      switch (cut_) {
        case Cut::kPartialRecord: return "長さがレコードの倍数ではありません";
        case Cut::kRecordEnds: return "レコードの終わりがCR LFではありません";
        case Cut::kLastLineEnd: return "最後の行に行末がありません";
        case Cut::kRecordKind: return "種別の違うレコードがあります";
        case Cut::kRecordOwner: return "持ち主の違うレコードがあります";
        case Cut::kNulByte: return "NULバイトがあります";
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
  if (!ends && marks.empty() && !marks.text) return {};
  for (size_t end = recordLength; end <= bytes.size(); end += recordLength) {
    const std::string_view record = bytes.substr(end - recordLength, recordLength);
    const ReadResult marked = CheckRecordMarks(record, marks);
    // A record of zero bytes lacks its end too: what it is comes first.
    if (!marked && record[0] == '\0') return marked;
    if (ends && !EndsInCrLf(record)) return ReadResult::NotWhole(ReadResult::Cut::kRecordEnds);
    if (!marked) return marked;
    if (marks.text && record.find('\0') != std::string_view::npos)
      return ReadResult::NotWhole(ReadResult::Cut::kNulByte);
  }
  return {};
}

ReadResult CheckLastLineEnd(std::string_view text) {
  if (!text.empty() && text.back() != '\n') return ReadResult::NotWhole(ReadResult::Cut::kLastLineEnd);
  return {};
}

ReadResult CheckTextKind(std::string_view head) {
  head = head.substr(0, kTextHeadBytes);
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
    return ReadResult::Unreadable(ReadResult::Kind::kUtf16Text);
  if (head.starts_with("\x1F\x8B")) return ReadResult::Unreadable(ReadResult::Kind::kGzip);
  // A text of the system's own never holds a NUL byte; one of UTF-16
  // without its mark holds one in every other byte where it writes ASCII
  // (at least every other character, for letters, digits and line ends).
  const size_t pairs = head.size() / 2;
  if (pairs == 0) return {};
  size_t odd = 0, even = 0;
  for (size_t i = 0; i < pairs * 2; ++i)
    if (head[i] == '\0') ++(i % 2 == 0 ? even : odd);
  if ((odd * 2 >= pairs && even == 0) || (even * 2 >= pairs && odd == 0))
    return ReadResult::Unreadable(ReadResult::Kind::kUtf16Text);
  return {};
}

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  const InputFile file(path);
  if (!file.result()) return file.result();
  // One read of the size the file has, then whatever it may have grown by.
  bytes.resize(file.Size() + 1);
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

ReadResult CheckNoNulByte(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return ReadResult::NotWhole(ReadResult::Cut::kNulByte);
  return {};
}

ReadResult CheckText(std::string_view text) {
  ReadResult read = CheckTextKind(text);
  if (read) read = CheckNoNulByte(text);
  if (read) read = CheckLastLineEnd(text);
  return read;
}

ReadResult ReadTextInput(const std::filesystem::path& path, std::string& bytes) {
  ReadResult read = ReadWholeFile(path, bytes);
  if (read) read = CheckText(bytes);
  if (!read) bytes.clear();
  return read;
}

}  // namespace konshu
