#pragma once
// A file's bytes as a test reads back what it made or what a job wrote.
#include <filesystem>
#include <optional>
#include <string>

namespace konshu {

// The whole file (ReadWholeFile); nullopt when it was not read whole.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

}  // namespace konshu
