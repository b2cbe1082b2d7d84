#pragma once
// A full disk for tests: while a FileSizeLimit lives, every write of this
// process that would make a file longer than the limit fails (EFBIG), as a
// write to a full disk does. It holds for root too, unlike a read-only
// folder.
#include <sys/resource.h>

#include <cstdint>

namespace konshu::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace konshu::testing
