#pragma once
// A new file written in large pieces: the bytes appended are held until a
// piece is full, then written with one write. After a failed write nothing
// more is written; Close reports whether every byte appended reached the
// file and the file closed without an error.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/fileresult.h"

namespace konshu {

class PieceFile {
 public:
  // Creates the file anew (CreateNewFile: whatever was there under that
  // name is removed, and the file is never written through a link).
  explicit PieceFile(const std::filesystem::path& path);
  // Writes to the file open for writing as `fd`, which Close closes; a
  // negative `fd` fails every write, for the reason errno gives of the call
  // that gave it.
  explicit PieceFile(int fd);
  ~PieceFile();
  PieceFile(const PieceFile&) = delete;
  PieceFile& operator=(const PieceFile&) = delete;

  void Append(std::string_view bytes);
  // Appends `bytes` cut or padded with blanks to `length` bytes.
  void AppendPadded(std::string_view bytes, size_t length);
  // Writes what is held and closes the file: written when every byte
  // appended was written and the close succeeded. Later calls give the same
  // answer.
  WriteResult Close();
  // Bytes that reached the file so far (before Close, not the ones held);
  // 0 after a close that failed.
  uint64_t written() const { return written_; }
  // The open, write or close that failed, or written while none did.
  WriteResult result() const { return error_ == 0 ? WriteResult() : WriteResult::Failed(error_); }

  static constexpr size_t kPieceSize = size_t{1} << 20;

 private:
  void Flush();
  void WriteOut(std::string_view bytes);

  int fd_ = -1;
  std::string pending_;
  uint64_t written_ = 0;
  int error_ = 0;
  bool closed_ = false;
};

}  // namespace konshu
