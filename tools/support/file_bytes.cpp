/*
 * Turns ReadWholeFile's flag and out-parameter into one optional, empty when the file was not read
 * whole.
 */
#include "support/file_bytes.h"

#include "common/fileresult.h"

namespace konshu {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace konshu
