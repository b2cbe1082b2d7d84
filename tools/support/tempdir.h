#pragma once
// A temporary folder for a test, removed with everything in it at the end.
#include <filesystem>
#include <string>

#include "support/file_bytes.h"  // the tests that make a folder read its files back

namespace konshu::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace konshu::testing
