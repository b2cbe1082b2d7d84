#include "common/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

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

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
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
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSeparator(std::filesystem::current_path().string());
  return WithSeparator(exe.parent_path().string());
}

std::filesystem::path ResolveInFolder(const std::filesystem::path& base, std::string_view relative) {
  std::filesystem::path current = base;
  size_t start = 0;
  bool lost = false;  // once a component is missing, the rest is taken as written
  while (start <= relative.size()) {
    size_t sep = relative.find_first_of("/\\", start);
    size_t end = sep == std::string_view::npos ? relative.size() : sep;
    std::string part(relative.substr(start, end - start));
    if (!part.empty() && part != ".") {
      std::filesystem::path exact = current / part;
      std::error_code ec;
      if (lost || std::filesystem::exists(exact, ec)) {
        current = exact;
      } else {
        std::filesystem::path found;
        for (std::filesystem::directory_iterator it(current, ec), endIt; !ec && it != endIt; it.increment(ec)) {
          if (EqualsIgnoreCase(it->path().filename().string(), part)) {
            found = it->path();
            break;
          }
        }
        if (found.empty()) {
          lost = true;
          current = exact;
        } else {
          current = found;
        }
      }
    }
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return current;
}

std::filesystem::path AppFile(std::string_view relative) { return ResolveInFolder(AppFolder::Get(), relative); }

std::string SafeFileNamePart(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') continue;
    out += c;
  }
  if (out == "." || out == "..") out.clear();
  return out;
}

}  // namespace konshu
