#pragma once
// The application folder and the names of files inside it.
#include <filesystem>
#include <string>
#include <string_view>

namespace konshu {

// The application folder, with a trailing separator. Set once at start-up
// from the --folder option or the executable's folder; every file name of
// the program is this folder followed by a relative name.
class AppFolder {
 public:
  // Keeps `folder` (made absolute, with a trailing separator).
  static void Set(const std::filesystem::path& folder);
  // The kept folder; before Set, the folder of the running executable.
  static const std::string& Get();
  // The folder of the running executable, with a trailing separator.
  static std::string ExecutableFolder();
};

// ResolveInFolder under the application folder.
std::filesystem::path AppFile(std::string_view relative);

// A file as the notes of closing texts name it: relative to `appFolder`
// (the application folder), with "/" between folders; the whole path when
// it lies outside that folder.
std::string AppRelativeName(const std::filesystem::path& file, const std::filesystem::path& appFolder);

// Keeps a name from the code table or a record safe to put inside a file
// name: path separators and NULs are removed.
std::string SafeFileNamePart(std::string_view name);

}  // namespace konshu
