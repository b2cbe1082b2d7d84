#pragma once
// What a prediction run passed over or could not write; the closing text
// names each.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace konshu {

struct RunProblems {
  std::vector<std::string> skippedRaceKeys;    // race keys that are not 12 digits (their races are not listed)
  std::vector<std::string> unwrittenRunners;   // "<RaceKey>/<horse number>/<pedigree number>" of runners not written
  std::vector<std::string> failedFiles;        // files that could not be written, relative to the application folder

  bool Empty() const { return skippedRaceKeys.empty() && unwrittenRunners.empty() && failedFiles.empty(); }
};

// Writes `bytes` as the whole file `path`; on failure notes `name` (the
// file's name relative to the application folder) and returns false.
bool WriteRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                  RunProblems& problems);
// Appends `bytes` to the file `path`, noting `name` on failure.
void AppendRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                   RunProblems& problems);

}  // namespace konshu
