#include "prediction/run_problems.h"

#include <fstream>

#include "common/recordfile.h"

namespace konshu {

bool WriteRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                  RunProblems& problems) {
  if (WriteFileBytes(path, bytes)) return true;
  problems.failedFiles.emplace_back(name);
  return false;
}

void AppendRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                   RunProblems& problems) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) problems.failedFiles.emplace_back(name);
}

}  // namespace konshu
