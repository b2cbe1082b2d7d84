#pragma once
// Random-access files of fixed-length records: record n from 1,
// count = file size / record length.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/fileresult.h"

namespace konshu {

class ReadBuffer;

class RecordFile {
 public:
  enum class Mode {
    ReadOnly,   // shipped files: never created or written; a missing file has no records
    ReadWrite,  // the program's own files: created empty when missing
    ReadWriteExisting,  // an input rewritten in place: never created, a folder refused
  };

  RecordFile(const std::filesystem::path& path, int recordLength, Mode mode = Mode::ReadWrite);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  // Why the file did not open (absent, or unreadable with the system's
  // reason or as what it is: no plain file is opened); whole when it opened.
  ReadResult opened() const { return opened_; }
  const std::filesystem::path& path() const { return path_; }
  int recordLength() const { return length_; }
  // Whole records in the file (a partial last record does not count).
  int64_t Count() const;
  // The file's size in bytes (0 when not open).
  int64_t SizeBytes() const;

  // Record n (from 1). A record cut short by the end of the file is padded
  // with blanks; a record wholly past the end gives nullopt.
  std::optional<std::string> Read(int64_t n) const;
  // Records `first` to `first + count - 1` in one read, as Read gives each.
  std::optional<std::string> ReadRecords(int64_t first, int64_t count) const;
  // The same records read into `buffer`, for reading many files one after
  // another: the bytes read, fewer than asked only where the file ends, and
  // nullopt when none could be read. The view lasts until the buffer's next
  // read.
  std::optional<std::string_view> ReadRecords(int64_t first, int64_t count, ReadBuffer& buffer) const;
  // Writes record n (from 1), padded with blanks or cut to the record
  // length. Writing past the end extends the file.
  WriteResult Write(int64_t n, std::string_view bytes);
  WriteResult Append(std::string_view bytes) { return Write(Count() + 1, bytes); }
  // Cuts the file to `records` records.
  WriteResult Truncate(int64_t records);

 private:
  std::filesystem::path path_;
  int length_;
  int fd_ = -1;
  ReadResult opened_;
};

// A buffer for reading many whole files one after another: its memory is
// kept from one file to the next and never zero-filled before a read.
class ReadBuffer {
 public:
  // Reads the whole file (and whatever it grows by while being read), as
  // ReadWholeFile does; view() is empty unless it was read whole.
  ReadResult Read(const std::filesystem::path& path);
  // Reads `bytes` bytes at byte `offset` of the open descriptor `fd`, or as
  // many as there are before the end of the file; unreadable, with view()
  // empty, when a read fails.
  ReadResult ReadAt(int fd, uint64_t offset, size_t bytes);
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void Reserve(size_t bytes);
  std::unique_ptr<char[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

// Hands every whole record of a file to `each`, in order, reading the file
// a few hundred kilobytes at a time so that a large file is never held
// whole. Absent or unreadable when the file cannot be opened or a read
// fails, not whole when a partial last record is left out; the records
// before the failure were handed over. `tail`, when given, takes the bytes
// of a partial last record.
ReadResult ForEachRecordOf(const std::filesystem::path& path, size_t recordLength,
                           const std::function<void(std::string_view)>& each, std::string* tail = nullptr);
// The same, with each record checked as CheckRecords checks it: a record
// that does not end in CR LF, or does not carry `marks`, leaves the file not
// whole (every record is still handed over; a partial last record is what
// the result tells first, then the first record that failed).
ReadResult ForEachWholeRecordOf(const std::filesystem::path& path, size_t recordLength,
                                const std::function<void(std::string_view)>& each, std::string* tail = nullptr,
                                const RecordMarks& marks = {});
// A whole file's bytes mapped read-only, for reading a large file once
// without copying it: view() is empty when the file is empty or cannot be
// read. The file should not change while it is mapped.
class MappedFile {
 public:
  MappedFile() = default;
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  std::string_view view() const { return {data_, size_}; }
  // Whether the file was mapped whole: absent, or unreadable with the
  // system's reason (a folder, anything but a plain file, named as what it
  // is, a failed mapping).
  ReadResult result() const { return result_; }

 private:
  void Release();
  const char* data_ = nullptr;
  size_t size_ = 0;
  ReadResult result_ = ReadResult::Absent();
};

// Whether `path` reads whole as records (as ReadRecordInput tells), or a
// text as ReadTextInput tells, looked at without keeping it: a step checks
// the inputs it is built from before it writes anything. `size`, when
// given, takes the bytes of its whole records; each record is checked for
// `marks` when `crLf`.
ReadResult CheckRecordInput(const std::filesystem::path& path, size_t recordLength, bool crLf = true,
                            size_t* size = nullptr, const RecordMarks& marks = {});
ReadResult CheckTextInput(const std::filesystem::path& path);

// Writes all of `bytes` to the open descriptor `fd`, going on after short
// writes and interruptions; returns how many bytes were written (fewer than
// asked only on an error, which errno then gives).
size_t WriteAll(int fd, std::string_view bytes);
// The same at byte `offset` of the file, without moving its position.
size_t WriteAllAt(int fd, std::string_view bytes, uint64_t offset);
// Writes the bytes as the whole file, in place: failed when any part of the
// write or the close fails.
WriteResult WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// Creates `path` as a new, empty file open for writing and returns its
// descriptor (the caller closes it), or -1 with errno set. The file is made
// with O_CREAT|O_EXCL|O_NOFOLLOW: never written through a symbolic link, and
// never an entry already there. Whatever is in the way (a temporary left by
// an interrupted job, a link) is removed and the creation tried once more; a
// folder in the way stays and the creation fails.
int CreateNewFile(const std::filesystem::path& path);
// Removes a file; a missing file is no error.
void RemoveFileQuietly(const std::filesystem::path& path);

}  // namespace konshu
