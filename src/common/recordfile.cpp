/*
 * Reads and writes files of fixed-length records through POSIX descriptors. A RecordFile owns one
 * descriptor and finds record n, counted from 1, at byte (n - 1) x length. ReadBuffer keeps one
 * growing block that whole-file reads and range reads reuse. ForEachRecordOf streams a file in
 * pieces of whole records to a callback and reports any short tail. MappedFile keeps a file mapped
 * read-only while it lives, and the write helpers loop until every byte is written or an error
 * stops them.
 */
#include "common/recordfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace konshu {

// A length below 1 becomes 1, so Count never divides by zero and offsets stay defined.
// ReadWriteExisting opens without O_CREAT; any mode other than the two named ones creates the
// file.
RecordFile::RecordFile(const std::filesystem::path& path, int recordLength, Mode mode)
    : path_(path), length_(recordLength > 0 ? recordLength : 1) {
  // Opened as every input is: only a plain file, never waited on.
  const int flags = mode == Mode::ReadOnly ? O_RDONLY : mode == Mode::ReadWriteExisting ? O_RDWR : O_RDWR | O_CREAT;
  InputFile file(path, flags);
  opened_ = file.result();
  // From here the descriptor belongs to this object, which closes it in its destructor or on
  // move-assignment.
  fd_ = file.Release();
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)), length_(other.length_), fd_(other.fd_), opened_(other.opened_) {
  // With -1 the moved-from object's destructor closes nothing.
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // The object's own descriptor is closed before it takes the other's, so it is not leaked.
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    length_ = other.length_;
    fd_ = other.fd_;
    opened_ = other.opened_;
    other.fd_ = -1;
  }
  return *this;
}

int64_t RecordFile::SizeBytes() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// Only whole records count: 250 bytes with length 100 gives 2. A file that is not open or cannot
// be examined gives 0.
int64_t RecordFile::Count() const { return SizeBytes() / length_; }

std::optional<std::string> RecordFile::Read(int64_t n) const { return ReadRecords(n, 1); }

std::optional<std::string> RecordFile::ReadRecords(int64_t first, int64_t count) const {
  if (fd_ < 0 || first < 1 || count < 1) return std::nullopt;
  // Bytes past the end of the file stay blank. With length 100, reading records 1 to 3 of a
  // 250-byte file returns 300 bytes whose last 50 are blanks. Nothing is returned only when not a
  // single byte was read.
  std::string buf(static_cast<size_t>(count * length_), ' ');
  off_t offset = static_cast<off_t>((first - 1) * length_);
  size_t got = 0;
  while (got < buf.size()) {
    ssize_t r = ::pread(fd_, buf.data() + got, buf.size() - got, offset + static_cast<off_t>(got));
    // A read cut short by a signal is retried at the same place.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got == 0) return std::nullopt;
  return buf;
}

std::optional<std::string_view> RecordFile::ReadRecords(int64_t first, int64_t count, ReadBuffer& buffer) const {
  if (fd_ < 0 || first < 1 || count < 1) return std::nullopt;
  // Unlike the string overload, the view holds only the bytes read, without blank padding. It
  // points into `buffer` and is valid only until that buffer's next read.
  if (!buffer.ReadAt(fd_, static_cast<uint64_t>((first - 1) * length_), static_cast<size_t>(count * length_)) ||
      buffer.view().empty())
    return std::nullopt;
  return buffer.view();
}

WriteResult RecordFile::Write(int64_t n, std::string_view bytes) {
  if (fd_ < 0) return WriteResult::Failed(EBADF);
  if (n < 1) return WriteResult::Failed(EINVAL);
  // A longer text is cut and a shorter one padded with blanks, so each write covers exactly one
  // record. A record beyond the end extends the file.
  std::string buf(bytes.substr(0, static_cast<size_t>(length_)));
  buf.resize(static_cast<size_t>(length_), ' ');
  if (WriteAllAt(fd_, buf, static_cast<uint64_t>((n - 1) * length_)) != buf.size()) return WriteResult::FromErrno();
  return {};
}

WriteResult RecordFile::Truncate(int64_t records) {
  if (fd_ < 0) return WriteResult::Failed(EBADF);
  if (records < 0) return WriteResult::Failed(EINVAL);
  // The new size is records x length; a larger count extends the file with zero bytes.
  if (::ftruncate(fd_, static_cast<off_t>(records * length_)) != 0) return WriteResult::FromErrno();
  return {};
}

namespace {

// Reads up to `n` bytes at `to`; the bytes read (fewer only at the end of
// the file), or -1 on an error (errno tells which).
ssize_t ReadUpTo(int fd, char* to, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, to + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

constexpr size_t kGrowthStep = 64 * 1024;

}  // namespace

void ReadBuffer::Reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  // Growth is at least by half to keep repeated growth cheap: capacity 100 asked for 120 becomes
  // 150.
  const size_t capacity = std::max(bytes, capacity_ + capacity_ / 2);
  std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
  // The new block is uninitialized, so only the first size_ bytes are copied.
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

ReadResult ReadBuffer::Read(const std::filesystem::path& path) {
  size_ = 0;
  const InputFile file(path);
  if (!file.result()) return file.result();
  // A byte more than the file has, so that the read that finds its end
  // needs no growth.
  Reserve(file.Size() + 1);
  for (;;) {
    // A full buffer may mean the file grew after its size was taken, so 64 KiB more is reserved
    // and reading goes on. A read that leaves space unfilled has met the end of the file.
    if (size_ == capacity_) Reserve(capacity_ + kGrowthStep);
    const ssize_t r = ReadUpTo(file.fd(), data_.get() + size_, capacity_ - size_);
    if (r < 0) {
      size_ = 0;
      return ReadResult::Unreadable(errno);
    }
    size_ += static_cast<size_t>(r);
    if (size_ < capacity_) return {};
  }
}

ReadResult ReadBuffer::ReadAt(int fd, uint64_t offset, size_t bytes) {
  size_ = 0;
  Reserve(bytes);
  while (size_ < bytes) {
    // An early end of file is still a success; the caller sees a shorter view.
    const ssize_t r = ::pread(fd, data_.get() + size_, bytes - size_, static_cast<off_t>(offset + size_));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      size_ = 0;
      return ReadResult::Unreadable(errno);
    }
    if (r == 0) break;
    size_ += static_cast<size_t>(r);
  }
  return {};
}

ReadResult ForEachRecordOf(const std::filesystem::path& path, size_t recordLength,
                           const std::function<void(std::string_view)>& each, std::string* tail) {
  if (tail != nullptr) tail->clear();
  const InputFile file(path);
  if (!file.result()) return file.result();
  if (recordLength == 0) return ReadResult::Unreadable(EINVAL);
  // The largest multiple of the record length within 256 KiB, and at least one record. A length of
  // 1000 gives 262000 bytes. Since ReadUpTo fills a piece except at the end of the file, no record
  // spans two reads.
  const size_t piece = std::max<size_t>(1, 256 * 1024 / recordLength) * recordLength;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(piece);
  for (;;) {
    const ssize_t r = ReadUpTo(file.fd(), buffer.get(), piece);
    if (r < 0) return ReadResult::Unreadable(errno);
    const size_t got = static_cast<size_t>(r);
    for (size_t at = 0; at + recordLength <= got; at += recordLength)
      each(std::string_view(buffer.get() + at, recordLength));
    // A short piece is the last one. Leftover bytes under a record go to `tail`, and the result
    // reports a partial record.
    if (got < piece) {
      if (got % recordLength == 0) return {};
      if (tail != nullptr) tail->assign(buffer.get() + got - got % recordLength, got % recordLength);
      return ReadResult::NotWhole(ReadResult::Cut::kPartialRecord);
    }
  }
}

MappedFile::MappedFile(const std::filesystem::path& path) {
  const InputFile file(path);
  result_ = file.result();
  // mmap refuses a zero length, so an empty file stays unmapped and keeps its open result.
  if (!result_ || file.Size() == 0) return;
  void* p = ::mmap(nullptr, file.Size(), PROT_READ, MAP_PRIVATE, file.fd(), 0);
  if (p == MAP_FAILED) {
    result_ = ReadResult::FromErrno();
  } else {
    data_ = static_cast<const char*>(p);
    size_ = file.Size();
  }
}

MappedFile::~MappedFile() { Release(); }

ReadResult ForEachWholeRecordOf(const std::filesystem::path& path, size_t recordLength,
                                const std::function<void(std::string_view)>& each, std::string* tail,
                                const RecordMarks& marks) {
  ReadResult damaged;
  ReadResult read = ForEachRecordOf(
      path, recordLength,
      [&](std::string_view record) {
        // Checking stops after the first record that fails, but every record still reaches `each`.
        if (damaged) damaged = CheckRecords(record, recordLength, true, marks);
        each(record);
      },
      tail);
  // A read failure wins over a record fault.
  if (read) read = damaged;
  return read;
}

ReadResult CheckRecordInput(const std::filesystem::path& path, size_t recordLength, bool crLf, size_t* size,
                            const RecordMarks& marks) {
  size_t bytes = 0;
  // Only whole records are summed, so `*size` leaves out a trailing partial record.
  const auto count = [&bytes](std::string_view record) { bytes += record.size(); };
  const ReadResult read = crLf ? ForEachWholeRecordOf(path, recordLength, count, nullptr, marks)
                               : ForEachRecordOf(path, recordLength, count);
  if (size != nullptr) *size = bytes;
  return read;
}

ReadResult CheckTextInput(const std::filesystem::path& path) {
  // A NUL byte may be anywhere: the whole text is looked at.
  ReadBuffer buffer;
  ReadResult read = buffer.Read(path);
  if (read) read = CheckText(buffer.view());
  return read;
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_), result_(other.result_) {
  other.data_ = nullptr;
  other.size_ = 0;
  // Marked absent and unmapped, the moved-from object releases nothing.
  other.result_ = ReadResult::Absent();
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    result_ = other.result_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.result_ = ReadResult::Absent();
  }
  return *this;
}

void MappedFile::Release() {
  // munmap takes a non-const pointer; the mapping itself was made read-only.
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

size_t WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (r < 0 && errno == EINTR) continue;
    // Setting EIO keeps callers that read errno, such as WriteResult::FromErrno, from seeing a
    // stale value.
    if (r == 0) errno = EIO;  // a write that writes nothing fails all the same
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

size_t WriteAllAt(int fd, std::string_view bytes, uint64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = EIO;  // a write that writes nothing fails all the same
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

WriteResult WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return WriteResult::FromErrno();
  WriteResult result;
  if (WriteAll(fd, bytes) != bytes.size()) result = WriteResult::FromErrno();
  // A close failure is reported only when writing succeeded, so the first error is the one kept.
  if (::close(fd) != 0 && result) result = WriteResult::FromErrno();
  return result;
}

int CreateNewFile(const std::filesystem::path& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0644);
  // Any existing entry, a symbolic link included, is unlinked once and creation is tried again.
  // Because of O_NOFOLLOW, a link is never written through. If the unlink fails, EEXIST is
  // reported; if the second open fails, its own errno stands.
  if (fd < 0 && errno == EEXIST) {
    if (::unlink(path.c_str()) != 0) {
      errno = EEXIST;
      return -1;
    }
    fd = ::open(path.c_str(), kFlags, 0644);
  }
  return fd;
}

void RemoveFileQuietly(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload keeps a missing file or a failure from throwing; the error is dropped.
  std::filesystem::remove(path, ec);
}

}  // namespace konshu
