/*
 * Holds appended bytes in pending_ until they reach kPieceSize, then hands them to WriteAll in one
 * call; a piece of that size or more goes out directly after the held bytes. The first failure is
 * kept in error_ and stops every later write, and Close flushes, closes and reports it.
 */
#include "acquisition/piece_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/recordfile.h"
#include "common/replacefile.h"

namespace konshu {

PieceFile::PieceFile(const std::filesystem::path& path) : PieceFile(CreateNewFile(path)) {}

PieceFile::PieceFile(int fd) : fd_(fd) {
  // The errno of the failed open is kept here, so every Append and WriteOut returns at once.
  if (fd_ < 0) error_ = WriteResult::FromErrno().error();
}

PieceFile::~PieceFile() { (void)Close(); }  // a file not closed by its owner was given up

void PieceFile::Append(std::string_view bytes) {
  if (error_ != 0) return;
  if (bytes.size() >= kPieceSize) {  // a large piece of its own: written as it is
    // Flushing first keeps the held bytes ahead of the large piece in the file.
    Flush();
    WriteOut(bytes);
    return;
  }
  if (pending_.capacity() < kPieceSize) pending_.reserve(kPieceSize);
  pending_.append(bytes);
  if (pending_.size() >= kPieceSize) Flush();
}

void PieceFile::AppendPadded(std::string_view bytes, size_t length) {
  if (error_ != 0) return;
  if (pending_.capacity() < kPieceSize) pending_.reserve(kPieceSize + length);
  const std::string_view kept = bytes.substr(0, length);
  pending_.append(kept);
  // "AB" with length 5 appends "AB" and three blanks.
  pending_.append(length - kept.size(), ' ');
  if (pending_.size() >= kPieceSize) Flush();
}

void PieceFile::Flush() {
  WriteOut(pending_);
  pending_.clear();
}

void PieceFile::WriteOut(std::string_view bytes) {
  if (error_ != 0) return;
  const size_t done = WriteAll(fd_, bytes);
  if (done < bytes.size()) error_ = WriteResult::FromErrno().error();
  // Counts the bytes WriteAll got out even when it stopped short.
  written_ += done;
}

WriteResult PieceFile::Close() {
  if (!closed_) {
    closed_ = true;
    if (error_ == 0) Flush();
    if (fd_ >= 0 && ::close(fd_) != 0) {
      if (error_ == 0) error_ = WriteResult::FromErrno().error();
      written_ = 0;  // a failed close vouches for none of it
    }
    fd_ = -1;
    pending_ = std::string();
  }
  return result();
}

}  // namespace konshu
