/*
 * Holds the application folder in one function-local static. Set stores it normalized with a
 * trailing '/', and Get fills it on first use from the executable's folder when Set was never
 * called.
 */
#include "common/appfolder.h"

#include <system_error>

#include "common/folderlistings.h"

namespace konshu {
namespace {

std::string& Kept() {
  static std::string folder;
  return folder;
}

std::string WithSeparator(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

void AppFolder::Set(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  if (ec) abs = folder;
  Kept() = WithSeparator(abs.lexically_normal().string());
}

const std::string& AppFolder::Get() {
  if (Kept().empty()) Kept() = ExecutableFolder();
  return Kept();
}

std::string AppFolder::ExecutableFolder() {
  std::error_code ec;
  // The Linux link to the running binary; where it cannot be read, the current directory is used
  // instead.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSeparator(std::filesystem::current_path().string());
  return WithSeparator(exe.parent_path().string());
}

std::filesystem::path AppFile(std::string_view relative) { return ResolveInFolder(AppFolder::Get(), relative); }

std::string AppRelativeName(const std::filesystem::path& file, const std::filesystem::path& appFolder) {
  const std::string name = file.lexically_normal().lexically_relative(appFolder.lexically_normal()).generic_string();
  // A relative result starting with ".." lies outside the folder, so the full path is given
  // instead.
  if (name.empty() || name.rfind("..", 0) == 0) return file.generic_string();
  return name;
}

std::string SafeFileNamePart(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') continue;
    out += c;
  }
  // A name reduced to "." or ".." would point at a folder, so it becomes empty.
  if (out == "." || out == "..") out.clear();
  return out;
}

}  // namespace konshu
