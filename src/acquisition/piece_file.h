#pragma once
// A new file written in large pieces: the bytes appended are held until a
// piece is full, then written with one write. After a failed write nothing
// more is written; Close reports whether every byte appended reached the
// file and the file closed without an error.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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
  // Writes what is held and closes the file; true when every byte appended
  // was written and the close succeeded. Later calls give the same answer.
  bool Close();
  // Bytes that reached the file so far (before Close, not the ones held);
  // 0 after a close that failed.
  uint64_t written() const { return written_; }
  // The system's error of the open, write or close that failed; 0 while
  // none did.
  int error() const { return error_; }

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
