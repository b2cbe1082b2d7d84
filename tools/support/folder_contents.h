#pragma once
// Everything a folder holds, for tests that check a job left a folder
// exactly as it was.
#include <filesystem>
#include <map>
#include <string>

namespace konshu::testing {

// Every entry under `folder` by its path relative to it ('/' between
// components): a file's bytes, or "<folder>" for a folder.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder);

}  // namespace konshu::testing
